#pragma once
// The API client's cookie interceptor. Every jar access runs on one serial
// chain; requests carry the session epoch their cookies were loaded in, and
// only answers to current requests may store cookies; account operations
// roll the jar back (memory and storage) when they fail. Only https URLs
// ever get or report session cookies.

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

#include "app/core/cookies/cancelled_error.h"
#include "app/core/cookies/cookie_snapshot.h"
#include "app/core/cookies/persistent_cookie_jar.h"
#include "app/core/foundation/serial_chain.h"
#include "app/core/cookies/session_exchange.h"
#include "app/core/secrets/storage_health.h"

namespace orvantis::cookies {

class SessionCookieManager {
 public:
  SessionCookieManager(PersistentCookieJar& jar, secrets::StorageHealth& health);

  // The Cookie header for the request (empty for none); marks its epoch.
  // `request` must live until the returned task ends. Throws CookieJarError
  // when the jar cannot be read.
  QCoro::Task<QByteArray> loadCookies(SessionRequest& request);
  // Stores the answer's cookies when the request is still current, the URL
  // is https, the answer is no redirect and came from the request's origin.
  // A failed save marks the request, puts the jar back and rethrows.
  QCoro::Task<> saveCookies(SessionRequest& request, SessionResponse response);

  QCoro::Task<bool> hasAccountSession(QUrl url);
  QCoro::Task<std::optional<QString>> refreshTokenFor(QUrl url);

  // Runs an account operation. When it fails or is cancelled, requests still
  // in flight can no longer store cookies, and with `rollbackOnFailure` the
  // jar is put back as it was before — unless `stillRollBack`, asked then,
  // says no (a session renewed meanwhile by others must stay); the
  // operation's error is rethrown.
  template <typename T>
  QCoro::Task<T> operation(const CancelToken* cancel, std::function<QCoro::Task<T>()> action,
                           bool rollbackOnFailure = true, std::function<bool()> stillRollBack = {});

  // Logs out: no request loaded before can store cookies, then every entry goes.
  QCoro::Task<> clear();

  qint64 epoch() const { return epoch_; }

 private:
  bool isCurrent(const SessionRequest& request) const;
  QCoro::Task<QList<QNetworkCookie>> cookiesFor(QUrl url);
  QCoro::Task<> storeCookies(SessionRequest& request, SessionResponse response);
  QCoro::Task<std::optional<CookieSnapshot>> snapshotFor(bool rollbackOnFailure);
  // A failed operation: bumps the epoch and restores the snapshot, if any.
  QCoro::Task<> abandon(std::optional<CookieSnapshot> snapshot);

  PersistentCookieJar& jar_;
  secrets::StorageHealth& health_;
  SerialChain serial_;
  qint64 epoch_ = 0;
};

template <typename T>
QCoro::Task<T> SessionCookieManager::operation(const CancelToken* cancel, std::function<QCoro::Task<T>()> action,
                                               bool rollbackOnFailure, std::function<bool()> stillRollBack) {
  std::optional<CookieSnapshot> snapshot = co_await snapshotFor(rollbackOnFailure);
  std::exception_ptr failure;
  try {
    throwIfCancelled(cancel);
    if constexpr (std::is_void_v<T>) {
      co_await action();
      throwIfCancelled(cancel);
      co_return;
    } else {
      T result = co_await action();
      throwIfCancelled(cancel);
      co_return result;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (stillRollBack && !stillRollBack()) snapshot.reset();
  co_await abandon(std::move(snapshot));
  std::rethrow_exception(failure);
}

}  // namespace orvantis::cookies
