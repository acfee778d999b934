#pragma once
// The API client's cookie interface over the application's session cookie
// manager: the manager keeps the persistent jar, its serial chain, epochs and
// rollback; this only translates requests, epochs and cancellations.

#include "app/core/api/session_cookies.h"
#include "app/core/cookies/session_cookie_manager.h"

namespace orvantis::account {

class SessionCookieBinding : public api::SessionCookies {
 public:
  // `manager` outlives the binding.
  explicit SessionCookieBinding(cookies::SessionCookieManager& manager) : manager_(manager) {}

  QCoro::Task<api::LoadedCookies> load(QUrl url) override;
  QCoro::Task<> save(QUrl url, QList<QNetworkCookie> cookies, std::uint64_t epoch,
                     const CancelToken* cancel) override;
  QCoro::Task<bool> hasAccountSession(QUrl url) override;
  QCoro::Task<std::optional<QString>> refreshTokenFor(QUrl url) override;
  // A cancellation of `cancel` reaches the manager's operation; the
  // manager's own cancellation surfaces as the client's ApiCancelled.
  QCoro::Task<> operation(std::function<QCoro::Task<>()> action, std::function<bool()> rollbackOnFailure,
                          const CancelToken* cancel) override;
  QCoro::Task<> clear() override;

 private:
  cookies::SessionCookieManager& manager_;
};

}  // namespace orvantis::account
