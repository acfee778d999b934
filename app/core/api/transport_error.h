#pragma once
// No answer came: the connection failed, was reset, timed out or its TLS
// did not hold. Kept as the nested cause of the client's own exception.

#include <QNetworkReply>
#include <source_location>
#include <stdexcept>

#include "app/core/diagnostics/diagnostic_error.h"

namespace orvantis::api {

class TransportError : public std::runtime_error, public DiagnosticError {
 public:
  // `timedOut`: a time-out of the client ended the reply; `sent`: the
  // request had left in whole.
  TransportError(QNetworkReply::NetworkError error, bool timedOut, bool sent,
                 std::source_location at = std::source_location::current());

  QNetworkReply::NetworkError error() const { return error_; }
  bool timedOut() const { return timedOut_; }
  // The socket could not be opened or was closed under the request.
  bool socketFailure() const;
  bool tlsFailure() const { return error_ == QNetworkReply::SslHandshakeFailedError; }
  // The service cannot have received the request: the connection was
  // refused, the host unknown, or connecting timed out before it was sent.
  bool provablyUnsent() const;

  FailureClass failureClass() const noexcept override;

 private:
  QNetworkReply::NetworkError error_;
  bool timedOut_;
  bool sent_;
};

}  // namespace orvantis::api
