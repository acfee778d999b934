/*
 * Chooses the diagnostic class of an API failure. A status takes precedence over the kind: a
 * server failure with 404 reports that status, one without reports plain http. Network and storage
 * failures leave the choice to their nested cause.
 */
#include "app/core/api/api_error.h"

namespace orvantis::api {

FailureClass OrvantisApiException::failureClass() const noexcept {
  if (statusCode_) return FailureClass::httpStatus(*statusCode_);
  switch (kind_) {
    case ApiErrorKind::noConnection:
      return FailureClass::plain(FailureCategory::socket);
    case ApiErrorKind::timeout:
      return FailureClass::plain(FailureCategory::timeout);
    case ApiErrorKind::routeUnavailable:
      return FailureClass::plain(FailureCategory::state);
    case ApiErrorKind::server:
      return FailureClass::plain(FailureCategory::http);
    case ApiErrorKind::network:
    case ApiErrorKind::storage:
      break;
  }
  // The nested transport or cookie storage error tells more.
  return FailureClass::ofCause();
}

}  // namespace orvantis::api
