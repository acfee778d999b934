#pragma once
// The errors of ad blocking: a name, list, setting or configuration of the
// wrong form, and the one error a connect or a change reports when the
// settings or the bundled filter cannot be used.

#include <source_location>
#include <stdexcept>
#include <string>

#include "app/core/diagnostics/diagnostic_error.h"

namespace orvantis::adblock {

class AdBlockFormatError : public std::runtime_error, public DiagnosticError {
 public:
  explicit AdBlockFormatError(const std::string& message, std::source_location at = std::source_location::current())
      : std::runtime_error(message), DiagnosticError(at) {}
  FailureClass failureClass() const noexcept override { return FailureClass::plain(FailureCategory::format); }
};

// Thrown with the cause nested (std::throw_with_nested) where there is one,
// so a diagnostic record gets the cause's category.
class AdBlockUnavailable : public std::runtime_error, public DiagnosticError {
 public:
  explicit AdBlockUnavailable(std::source_location at = std::source_location::current())
      : std::runtime_error("AdBlock settings or bundled filter unavailable"), DiagnosticError(at) {}
  FailureClass failureClass() const noexcept override { return FailureClass::ofCause(); }
};

}  // namespace orvantis::adblock
