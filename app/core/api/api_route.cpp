/*
 * Chooses the host for API requests by flipping one flag, which base() reads. The flag goes up in
 * switchToCdn and comes down in beginAccountAttempt, and there only after leaveCdnAtNextAttempt
 * has marked the route. The saved-session check has to be awaited before the first request,
 * because it may change the starting route.
 */
#include "app/core/api/api_route.h"

#include "app/core/api/api_error.h"
#include "app/core/api/api_urls.h"
#include "app/core/api/network_failure.h"
#include "app/core/diagnostics/diagnostics.h"

namespace orvantis::api {

ApiRoute::ApiRoute(QUrl directOrigin, QUrl cdnBase, CdnFallbackWindow::Clock clock)
    : directOrigin_(std::move(directOrigin)), cdnBase_(std::move(cdnBase)), window_(std::move(clock)) {}

void ApiRoute::switchToCdn() {
  // Repeated switches add no further diagnostic record.
  if (onCdn_) return;
  onCdn_ = true;
  Diagnostics::current().record(DiagnosticSource::api, DiagnosticCode::started, {.stage = DiagnosticStage::request});
}

void ApiRoute::beginAccountAttempt(const CancelToken* cancel) {
  throwIfCancelled(cancel);
  if (!returnToDirect_) return;
  returnToDirect_ = false;
  onCdn_ = false;
}

QCoro::Task<> ApiRoute::ensureSavedSessionRoute(SessionCookies& cookies, const CancelToken* cancel) {
  throwIfCancelled(cancel);
  if (savedRouteChecked_) co_return;
  std::exception_ptr failure;
  try {
    std::function<QCoro::Task<>()> check = [this, &cookies] { return restoreSavedSessionRoute(cookies); };
    co_await savedRouteCheck_.run(std::move(check));
    savedRouteChecked_ = true;
  } catch (...) {
    failure = std::current_exception();
  }
  // Cancellation goes first: a cancelled caller gets ApiCancelled even when the check failed as
  // well.
  throwIfCancelled(cancel);
  if (!failure) co_return;
  Diagnostics::current().record(DiagnosticSource::api, DiagnosticCode::failed,
                                {.stage = DiagnosticStage::read, .error = failure});
  throwWithCause(OrvantisApiException(ApiErrorKind::storage, kStorageUnavailable), failure);
}

QCoro::Task<> ApiRoute::restoreSavedSessionRoute(SessionCookies& cookies) {
  // Named locals: gcc 12 destroys temporaries inside a co_await expression twice.
  if (onCdn_) co_return;
  // With sessions for both hosts, or for neither, the route stays direct; only a session for the
  // CDN alone switches it.
  const QUrl direct = meUrlOf(directOrigin_);
  auto onDirect = cookies.hasAccountSession(direct);
  if (co_await std::move(onDirect)) co_return;
  const QUrl cdn = meUrlOf(cdnBase_);
  auto onCdn = cookies.hasAccountSession(cdn);
  if (co_await std::move(onCdn)) switchToCdn();
}

}  // namespace orvantis::api
