#pragma once
// The error of an operation refused by the state of a store: a short fixed
// message, never the secret or key involved.

#include <source_location>
#include <stdexcept>
#include <string>

#include "app/core/diagnostics/diagnostic_error.h"

namespace orvantis::secrets {

class StateError : public std::runtime_error, public DiagnosticError {
 public:
  explicit StateError(const std::string& message,
                      std::source_location at = std::source_location::current())
      : std::runtime_error(message), DiagnosticError(at) {}

  FailureClass failureClass() const noexcept override {
    return FailureClass::plain(FailureCategory::state);
  }
};

// The system has no protected store at all (no Secret Service running):
// nothing can have been stored there, and nothing will be kept past the run.
class StoreUnavailableError : public StateError {
 public:
  explicit StoreUnavailableError(std::source_location at = std::source_location::current())
      : StateError("secure_store_unavailable", at) {}
};

}  // namespace orvantis::secrets
