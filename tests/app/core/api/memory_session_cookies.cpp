#include "tests/app/core/api/memory_session_cookies.h"

#include <stdexcept>

namespace orvantis::testing {
namespace {

// A prefix counts only at a path boundary: "/api" matches "/api/v1" but not "/apiary". Reading the
// character after the prefix stays in range, because the paths differ and the request's is
// therefore longer.
bool pathMatches(const QString& requestPath, const QString& cookiePath) {
  if (requestPath == cookiePath) return true;
  if (!requestPath.startsWith(cookiePath)) return false;
  return cookiePath.endsWith(u'/') || requestPath.at(cookiePath.size()) == u'/';
}

// Used for a cookie without a path: "/api/v1/public/auth/login" gives "/api/v1/public/auth", while
// "/login" or an empty path gives "/".
QString defaultPath(const QUrl& url) {
  const QString path = url.path();
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

bool expired(const QNetworkCookie& cookie) {
  return !cookie.isSessionCookie() && cookie.expirationDate() <= QDateTime::currentDateTimeUtc();
}

}  // namespace

// The pointers lead into entries_, so they must not be kept across a store, a rollback or a clear.
std::vector<const MemorySessionCookies::Entry*> MemorySessionCookies::matching(const QUrl& url) const {
  std::vector<const Entry*> found;
  if (url.scheme() != QStringLiteral("https")) return found;
  for (const Entry& entry : entries_) {
    if (entry.host.compare(url.host(), Qt::CaseInsensitive) == 0 && pathMatches(url.path(), entry.cookie.path()) &&
        !expired(entry.cookie)) {
      found.push_back(&entry);
    }
  }
  return found;
}

// Host, path and name identify a cookie. The path is filled in first, or the comparison would miss
// the older entry. An expired cookie removes its predecessor and is not added, which is how a
// server deletes one.
void MemorySessionCookies::store(const QUrl& url, QNetworkCookie cookie) {
  if (cookie.path().isEmpty()) cookie.setPath(defaultPath(url));
  std::erase_if(entries_, [&](const Entry& entry) {
    return entry.host == url.host() && entry.cookie.path() == cookie.path() && entry.cookie.name() == cookie.name();
  });
  if (!expired(cookie)) entries_.push_back({url.host(), cookie});
}

QCoro::Task<api::LoadedCookies> MemorySessionCookies::load(QUrl url) {
  if (failLoads) throw std::runtime_error("cookie storage unreadable");
  api::LoadedCookies loaded{{}, epoch_};
  for (const Entry* entry : matching(url)) {
    if (!loaded.header.isEmpty()) loaded.header += "; ";
    loaded.header += entry->cookie.name() + '=' + entry->cookie.value();
  }
  co_return loaded;
}

QCoro::Task<> MemorySessionCookies::save(QUrl url, QList<QNetworkCookie> cookies, std::uint64_t epoch,
                                         const CancelToken* cancel) {
  if (epoch != epoch_ || (cancel != nullptr && cancel->isCancelled()) || url.scheme() != QStringLiteral("https")) {
    co_return;
  }
  if (failSaves) throw std::runtime_error("cookie storage refused the write");
  for (const QNetworkCookie& cookie : cookies) store(url, cookie);
  ++storedAnswers_;
}

QCoro::Task<bool> MemorySessionCookies::hasAccountSession(QUrl url) {
  for (const Entry* entry : matching(url)) {
    const QByteArray name = entry->cookie.name();
    if ((name == "access_token" || name == "refresh_token") && !entry->cookie.value().isEmpty()) co_return true;
  }
  co_return false;
}

QCoro::Task<std::optional<QString>> MemorySessionCookies::refreshTokenFor(QUrl url) {
  for (const Entry* entry : matching(url)) {
    if (entry->cookie.name() == "refresh_token" && !entry->cookie.value().isEmpty()) {
      co_return QString::fromLatin1(entry->cookie.value());
    }
  }
  co_return std::nullopt;
}

QCoro::Task<> MemorySessionCookies::operation(std::function<QCoro::Task<>()> action,
                                              std::function<bool()> rollbackOnFailure,
                                              const CancelToken* cancel) {
  const std::vector<Entry> snapshot = entries_;
  std::exception_ptr failure;
  try {
    api::throwIfCancelled(cancel);
    co_await action();
    api::throwIfCancelled(cancel);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  ++epoch_;
  if (rollbackOnFailure && rollbackOnFailure()) entries_ = snapshot;
  std::rethrow_exception(failure);
}

QCoro::Task<> MemorySessionCookies::clear() {
  ++epoch_;
  entries_.clear();
  co_return;
}

std::optional<QByteArray> MemorySessionCookies::valueFor(const QUrl& url, const QByteArray& name) const {
  for (const Entry* entry : matching(url)) {
    if (entry->cookie.name() == name) return entry->cookie.value();
  }
  return std::nullopt;
}

void MemorySessionCookies::plant(const QUrl& url, QNetworkCookie cookie) { store(url, std::move(cookie)); }

}  // namespace orvantis::testing
