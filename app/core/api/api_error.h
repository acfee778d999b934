#pragma once
// The failures of the service API client. Callers branch on the kind and on
// the HTTP status; the message is for the person and never holds a secret.

#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>

#include "app/core/diagnostics/diagnostic_error.h"

namespace orvantis::api {

enum class ApiErrorKind { noConnection, timeout, network, server, routeUnavailable, storage };

// noConnection, timeout and network: the primary host could not be reached,
// which allows the switch to the CDN route.
constexpr bool isTransportKind(ApiErrorKind kind) {
  return kind == ApiErrorKind::noConnection || kind == ApiErrorKind::timeout || kind == ApiErrorKind::network;
}

class OrvantisApiException : public std::runtime_error, public DiagnosticError {
 public:
  OrvantisApiException(ApiErrorKind kind, const std::string& message, std::optional<int> statusCode = std::nullopt,
                       std::source_location at = std::source_location::current())
      : std::runtime_error(message), DiagnosticError(at), kind_(kind), statusCode_(statusCode) {}

  ApiErrorKind kind() const { return kind_; }
  // The HTTP status when the failure is an answer; none for transport,
  // storage and route failures.
  std::optional<int> statusCode() const { return statusCode_; }

  FailureClass failureClass() const noexcept override;

 private:
  ApiErrorKind kind_;
  std::optional<int> statusCode_;
};

// The operation's cancel token was cancelled.
class ApiCancelled : public std::runtime_error {
 public:
  ApiCancelled() : std::runtime_error("cancelled") {}
};

}  // namespace orvantis::api
