/*
 * Passes the API client's cookie calls on to the session cookie manager and waits for its tasks,
 * keeping no state besides the reference to it. load gives out an epoch next to the cookie header,
 * and save puts the epoch it is given on a new request. operation also translates the manager's
 * cancellation into the client's own type.
 */
#include "app/core/account/session_cookie_binding.h"

#include "app/core/api/api_error.h"

namespace orvantis::account {

// The epoch is read from the request after the wait, not before it; a request without one gives 0.
QCoro::Task<api::LoadedCookies> SessionCookieBinding::load(QUrl url) {
  cookies::SessionRequest request(std::move(url));
  auto loading = manager_.loadCookies(request);
  QByteArray header = co_await std::move(loading);
  co_return api::LoadedCookies{std::move(header), static_cast<std::uint64_t>(request.epoch.value_or(0))};
}

QCoro::Task<> SessionCookieBinding::save(QUrl url, QList<QNetworkCookie> cookies, std::uint64_t epoch,
                                         const CancelToken* cancel) {
  // `url` is copied here and moved into the response below, so request and final URL are the same.
  cookies::SessionRequest request(url);
  request.epoch = static_cast<qint64>(epoch);
  request.cancel = cancel;
  // The client hands over only answers to the request's own URL, redirects
  // never: the answer stands for a plain response of that origin.
  cookies::SessionResponse response{.status = 200, .finalUrl = std::move(url), .cookies = std::move(cookies)};
  auto saving = manager_.saveCookies(request, std::move(response));
  co_await std::move(saving);
}

QCoro::Task<bool> SessionCookieBinding::hasAccountSession(QUrl url) {
  auto asking = manager_.hasAccountSession(std::move(url));
  const bool found = co_await std::move(asking);
  co_return found;
}

QCoro::Task<std::optional<QString>> SessionCookieBinding::refreshTokenFor(QUrl url) {
  auto reading = manager_.refreshTokenFor(std::move(url));
  std::optional<QString> token = co_await std::move(reading);
  co_return token;
}

QCoro::Task<> SessionCookieBinding::operation(std::function<QCoro::Task<>()> action,
                                              std::function<bool()> rollbackOnFailure,
                                              const CancelToken* cancel) {
  std::exception_ptr failure;
  try {
    // Taken before the call below: a moved-from function could already be empty, and the order in
    // which arguments are evaluated is not fixed. Without a rollback predicate no snapshot is
    // asked for.
    const bool snapshot = static_cast<bool>(rollbackOnFailure);
    auto run = manager_.operation<void>(cancel, std::move(action), snapshot, std::move(rollbackOnFailure));
    co_await std::move(run);
  } catch (const cookies::CancelledError&) {
    // Callers of the API client catch ApiCancelled; any other failure leaves with its type
    // unchanged.
    failure = std::make_exception_ptr(api::ApiCancelled());
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> SessionCookieBinding::clear() { co_await manager_.clear(); }

}  // namespace orvantis::account
