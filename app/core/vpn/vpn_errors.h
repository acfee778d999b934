#pragma once
// The errors the connection records with its diagnostics: a time limit that
// was hit, and a state that refused to go on. Short fixed English messages.

#include <source_location>
#include <stdexcept>
#include <string>

#include "app/core/diagnostics/diagnostic_error.h"

namespace orvantis::vpn {

class VpnTimeoutError : public std::runtime_error, public DiagnosticError {
 public:
  explicit VpnTimeoutError(const std::string& message, std::source_location at = std::source_location::current())
      : std::runtime_error(message), DiagnosticError(at) {}
  FailureClass failureClass() const noexcept override { return FailureClass::plain(FailureCategory::timeout); }
};

class VpnStateError : public std::runtime_error, public DiagnosticError {
 public:
  explicit VpnStateError(const std::string& message, std::source_location at = std::source_location::current())
      : std::runtime_error(message), DiagnosticError(at) {}
  FailureClass failureClass() const noexcept override { return FailureClass::plain(FailureCategory::state); }
};

}  // namespace orvantis::vpn
