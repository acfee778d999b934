/*
 * Classifies a request that ended without an answer, from three facts fixed at construction: Qt's
 * error code, whether the client's time-out fired and whether the request had left. The message,
 * the unsent test and the failure class are all derived from these.
 */
#include "app/core/api/transport_error.h"

#include <QMetaEnum>

namespace orvantis::api {
namespace {

// The error's name, never Qt's text: that may quote the URL, and a sealed
// token travels in the URL.
const char* nameOf(QNetworkReply::NetworkError error) {
  // valueToKey() returns null for a value the enum does not list, and runtime_error must not be
  // built from null.
  const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
  return name != nullptr ? name : "UnknownNetworkError";
}

}  // namespace

TransportError::TransportError(QNetworkReply::NetworkError error, bool timedOut, bool sent, std::source_location at)
    : std::runtime_error(timedOut ? "TimeoutError" : nameOf(error)),
      DiagnosticError(at),
      error_(error),
      timedOut_(timedOut),
      sent_(sent) {}

// A time-out counts only while the request had not fully left. Other errors, such as a closed
// connection, give false even when sent_ is false, since part of the request may have gone out.
bool TransportError::provablyUnsent() const {
  if (error_ == QNetworkReply::ConnectionRefusedError || error_ == QNetworkReply::HostNotFoundError) return true;
  return timedOut_ && !sent_;
}

bool TransportError::socketFailure() const {
  switch (error_) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
      return true;
    default:
      return false;
  }
}

// Time-outs are tested first: aborting a reply makes Qt report OperationCanceledError, which would
// otherwise end up as a general failure.
FailureClass TransportError::failureClass() const noexcept {
  if (timedOut_ || error_ == QNetworkReply::TimeoutError || error_ == QNetworkReply::ProxyTimeoutError) {
    return FailureClass::plain(FailureCategory::timeout);
  }
  if (socketFailure()) return FailureClass::plain(FailureCategory::socket);
  if (tlsFailure()) return FailureClass::plain(FailureCategory::tls);
  return FailureClass::plain(FailureCategory::failure);
}

}  // namespace orvantis::api
