#pragma once
// Which host the API's requests go to: the primary host, or the CDN host once
// the primary cannot be reached, or when the only session saved at start
// belongs to the CDN. A CDN route the service refused (a session it does not
// know, a request it does not take there) is left for the primary host at
// the next account attempt. Requests on the primary host also keep the
// 60-second window in which downloads prefer the CDN.

#include <QUrl>

#include <QCoroTask>

#include "app/core/api/cancellation.h"
#include "app/core/api/cdn_fallback_window.h"
#include "app/core/api/session_cookies.h"
#include "app/core/foundation/async_helpers.h"

namespace orvantis::api {

class ApiRoute {
 public:
  ApiRoute(QUrl directOrigin, QUrl cdnBase, CdnFallbackWindow::Clock clock);

  bool onCdn() const { return onCdn_; }
  QUrl base() const { return onCdn_ ? cdnBase_ : directOrigin_; }
  const QUrl& directOrigin() const { return directOrigin_; }
  const QUrl& cdnBase() const { return cdnBase_; }

  void switchToCdn();
  // An account attempt: a CDN route the service refused goes back to the primary host first.
  void beginAccountAttempt(const CancelToken* cancel);
  // The service refused the CDN route: the next account attempt goes direct.
  void leaveCdnAtNextAttempt() { returnToDirect_ = true; }
  // A sealed request passed on the CDN: the route stays.
  void keepCdn() { returnToDirect_ = false; }

  // A request on the primary host failed in transport, or was answered.
  void directFailed() { window_.directFailed(); }
  void directAnswered() { window_.clear(); }
  // The primary host failed within the last 60 s and has not answered since.
  bool preferCdnForDownloads() const { return window_.preferCdn(); }

  // Before the first request of the run: a session saved only for the CDN
  // starts on the CDN route. A failure to read the jar is a storage failure,
  // and the next request checks again.
  QCoro::Task<> ensureSavedSessionRoute(SessionCookies& cookies, const CancelToken* cancel);

 private:
  QCoro::Task<> restoreSavedSessionRoute(SessionCookies& cookies);

  const QUrl directOrigin_;
  const QUrl cdnBase_;
  bool onCdn_ = false;
  bool returnToDirect_ = false;
  CdnFallbackWindow window_;
  bool savedRouteChecked_ = false;
  SingleFlight savedRouteCheck_;
};

}  // namespace orvantis::api
