#pragma once
// What the session manager needs of one HTTP exchange of the API client.

#include <QList>
#include <QNetworkCookie>
#include <QUrl>

#include <optional>

#include "app/core/foundation/cancel_token.h"

namespace orvantis::cookies {

// The client keeps one per request from loading its cookies to saving the
// answer's; the manager writes the marks.
struct SessionRequest {
  explicit SessionRequest(QUrl requestUrl) : url(std::move(requestUrl)) {}

  QUrl url;
  const CancelToken* cancel = nullptr;  // the caller's, alive until the answer is saved
  std::optional<qint64> epoch;  // the session epoch when its cookies were loaded
  bool saveFailed = false;      // a cookie save for it failed
};

struct SessionResponse {
  int status = 0;
  // The URL that answered (with redirects off, the request's own).
  QUrl finalUrl;
  // The cookies of its Set-Cookie headers (QNetworkCookie::parseCookies).
  QList<QNetworkCookie> cookies;
};

}  // namespace orvantis::cookies
