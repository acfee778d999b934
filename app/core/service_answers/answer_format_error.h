#pragma once
// An answer of the service that does not have the form its operation
// requires. Below the API client and the models built from its answers.

#include <source_location>
#include <stdexcept>
#include <string>

#include "app/core/diagnostics/diagnostic_error.h"

namespace orvantis::answers {

class AnswerFormatError : public std::runtime_error, public DiagnosticError {
 public:
  explicit AnswerFormatError(const std::string& message, std::source_location at = std::source_location::current())
      : std::runtime_error(message), DiagnosticError(at) {}
  FailureClass failureClass() const noexcept override { return FailureClass::plain(FailureCategory::format); }
};

}  // namespace orvantis::answers
