#pragma once
// How the session manager reports an operation whose caller cancelled it.

#include <source_location>
#include <stdexcept>

#include "app/core/diagnostics/diagnostic_error.h"
#include "app/core/foundation/cancel_token.h"

namespace orvantis::cookies {

class CancelledError : public std::runtime_error, public DiagnosticError {
 public:
  explicit CancelledError(std::source_location at = std::source_location::current())
      : std::runtime_error("cancelled"), DiagnosticError(at) {}
  FailureClass failureClass() const noexcept override {
    return FailureClass::plain(FailureCategory::failure);
  }
};

// `token` may be null: nothing can cancel then.
inline void throwIfCancelled(const CancelToken* token, std::source_location at = std::source_location::current()) {
  if (token != nullptr && token->isCancelled()) throw CancelledError(at);
}

}  // namespace orvantis::cookies
