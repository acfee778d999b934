#pragma once
// The error of every operation asked of a diagnostic store after `close`.

#include <source_location>
#include <stdexcept>

#include "app/core/diagnostics/diagnostic_error.h"

namespace orvantis {

class StoreClosedError : public std::runtime_error, public DiagnosticError {
 public:
  explicit StoreClosedError(std::source_location at = std::source_location::current())
      : std::runtime_error("diagnostic_store_closed"), DiagnosticError(at) {}

  FailureClass failureClass() const noexcept override {
    return FailureClass::plain(FailureCategory::state);
  }
};

}  // namespace orvantis
