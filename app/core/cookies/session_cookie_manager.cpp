/*
 * Puts the jar's cookies into requests and stores those of the answers, with the jar work queued
 * on one serial chain so that no two steps interleave. Loading stamps the request with the current
 * epoch, and saving compares that stamp before and after it touches the jar. Raising the epoch in
 * abandon or clear therefore shuts out answers to requests loaded earlier. Failed saves and failed
 * operations go back to a snapshot taken beforehand.
 */
#include "app/core/cookies/session_cookie_manager.h"

#include "app/core/cookies/cookie_rules.h"

namespace orvantis::cookies {
namespace {

bool IsHttps(const QUrl& url) { return url.scheme().toLower() == QLatin1String("https"); }

// A cookie with an empty value counts as absent, and the search goes on to a later one of the same
// name.
std::optional<QString> FirstValue(const QList<QNetworkCookie>& cookies, const QByteArray& name) {
  for (const QNetworkCookie& cookie : cookies) {
    if (cookie.name() == name && !cookie.value().isEmpty()) return QString::fromUtf8(cookie.value());
  }
  return std::nullopt;
}

}  // namespace

SessionCookieManager::SessionCookieManager(PersistentCookieJar& jar, secrets::StorageHealth& health)
    : jar_(jar), health_(health) {}

// A request whose cookies were never loaded has no epoch, which equals no number, so it is not
// current either.
bool SessionCookieManager::isCurrent(const SessionRequest& request) const {
  return !(request.cancel != nullptr && request.cancel->isCancelled()) && !request.saveFailed && request.epoch == epoch_;
}

QCoro::Task<QByteArray> SessionCookieManager::loadCookies(SessionRequest& request) {
  const QByteArray header = co_await serial_.run<QByteArray>([this, &request]() -> QCoro::Task<QByteArray> {
    // Stamped before the jar is read, so an epoch raised during the read leaves this request
    // outdated.
    request.epoch = epoch_;
    if (!IsHttps(request.url)) co_return QByteArray();
    const QList<QNetworkCookie> cookies = co_await jar_.loadForRequest(request.url);
    QByteArray header;
    for (const QNetworkCookie& cookie : cookies) {
      // Two cookies a=1 and b=2 become "a=1; b=2".
      if (!header.isEmpty()) header += "; ";
      header += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    }
    co_return header;
  });
  co_return header;
}

QCoro::Task<> SessionCookieManager::saveCookies(SessionRequest& request, SessionResponse response) {
  co_await serial_.run<void>([this, &request, &response] { return storeCookies(request, response); });
}

QCoro::Task<> SessionCookieManager::storeCookies(SessionRequest& request, SessionResponse response) {
  const bool redirect = response.status >= 300 && response.status <= 399;
  // Checked once the chain reaches this save, so a cancellation or new epoch that came while it
  // waited counts too.
  if (!isCurrent(request) || !IsHttps(request.url) || response.cookies.isEmpty() || redirect ||
      !sameOrigin(response.finalUrl, request.url)) {
    co_return;
  }
  // Snapshot, save and restore share one chain action, so the restore cannot undo another caller's
  // change.
  const CookieSnapshot snapshot = co_await takeSnapshot(jar_);
  // A handler cannot co_await, so the error is held here and the restore runs after the catch
  // block.
  std::exception_ptr failure;
  try {
    co_await jar_.saveFromResponse(request.url, response.cookies);
  } catch (...) {
    failure = std::current_exception();
    request.saveFailed = true;
  }
  // A failed save, or the answer of a request abandoned meanwhile, leaves the
  // jar as it was.
  if (failure || !isCurrent(request)) {
    try {
      co_await restoreSnapshot(jar_, snapshot, health_);
    } catch (...) {
      // Kept as "session-rollback" failing; the save's own error says more.
      if (!failure) throw;
    }
  }
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<QList<QNetworkCookie>> SessionCookieManager::cookiesFor(QUrl url) {
  // Captures by reference only: GCC 12 destroys a lambda made inside a
  // co_await expression twice.
  const QList<QNetworkCookie> cookies =
      co_await serial_.run<QList<QNetworkCookie>>([this, &url]() -> QCoro::Task<QList<QNetworkCookie>> {
        if (!IsHttps(url)) co_return QList<QNetworkCookie>();
        const QList<QNetworkCookie> found = co_await jar_.loadForRequest(url);
        co_return found;
      });
  co_return cookies;
}

QCoro::Task<bool> SessionCookieManager::hasAccountSession(QUrl url) {
  const QList<QNetworkCookie> cookies = co_await cookiesFor(url);
  co_return FirstValue(cookies, "access_token") || FirstValue(cookies, "refresh_token");
}

QCoro::Task<std::optional<QString>> SessionCookieManager::refreshTokenFor(QUrl url) {
  const QList<QNetworkCookie> cookies = co_await cookiesFor(url);
  co_return FirstValue(cookies, "refresh_token");
}

QCoro::Task<std::optional<CookieSnapshot>> SessionCookieManager::snapshotFor(bool rollbackOnFailure) {
  // Without a snapshot, abandon only raises the epoch and leaves the jar alone.
  if (!rollbackOnFailure) co_return std::nullopt;
  std::optional<CookieSnapshot> snapshot = co_await serial_.run<std::optional<CookieSnapshot>>(
      [this]() -> QCoro::Task<std::optional<CookieSnapshot>> {
        CookieSnapshot taken = co_await takeSnapshot(jar_);
        co_return taken;
      });
  co_return snapshot;
}

QCoro::Task<> SessionCookieManager::abandon(std::optional<CookieSnapshot> snapshot) {
  // Raised before queueing: a save already running or waiting sees it at its next isCurrent check.
  // A request stamped 4 is refused once the epoch is 5.
  ++epoch_;
  if (!snapshot) co_return;
  try {
    co_await serial_.run<void>([this, &snapshot] { return restoreSnapshot(jar_, *snapshot, health_); });
  } catch (...) {
    // Kept as "session-rollback" failing; the operation's own error is the one to report.
  }
}

QCoro::Task<> SessionCookieManager::clear() {
  // Raised first, so a save in progress restores its snapshot before the deletion, queued behind
  // it, empties the jar.
  ++epoch_;
  co_await serial_.run<void>([this] { return jar_.deleteAll(); });
}

}  // namespace orvantis::cookies
