#pragma once
// The cancellation of a request or an account operation, shared by copies.

#include <memory>
#include <source_location>
#include <stdexcept>

#include "app/core/diagnostics/diagnostic_error.h"

namespace orvantis::cookies {

class CancelledError : public std::runtime_error, public DiagnosticError {
 public:
  explicit CancelledError(std::source_location at = std::source_location::current())
      : std::runtime_error("cancelled"), DiagnosticError(at) {}
  FailureClass failureClass() const noexcept override {
    return FailureClass::plain(FailureCategory::failure);
  }
};

class CancelToken {
 public:
  void cancel() { *cancelled_ = true; }
  bool cancelled() const { return *cancelled_; }
  void throwIfCancelled(std::source_location at = std::source_location::current()) const {
    if (cancelled()) throw CancelledError(at);
  }

 private:
  std::shared_ptr<bool> cancelled_ = std::make_shared<bool>(false);
};

}  // namespace orvantis::cookies
