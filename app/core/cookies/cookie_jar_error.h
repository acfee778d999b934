#pragma once
// A cookie jar that could not load from or save to its storage; the storage's
// own error is the nested cause. The API client reports it as kind `storage`.

#include <source_location>
#include <stdexcept>

#include "app/core/diagnostics/diagnostic_error.h"

namespace orvantis::cookies {

class CookieJarError : public std::runtime_error, public DiagnosticError {
 public:
  enum class Direction { read, write };

  // Thrown with std::throw_with_nested while the storage's error is handled.
  explicit CookieJarError(Direction direction,
                          std::source_location at = std::source_location::current())
      : std::runtime_error(direction == Direction::read ? "cookie_read_failed" : "cookie_write_failed"),
        DiagnosticError(at),
        direction_(direction) {}

  Direction direction() const { return direction_; }

  FailureClass failureClass() const noexcept override {
    return direction_ == Direction::read ? FailureClass::cookieRead() : FailureClass::cookieWrite();
  }

 private:
  Direction direction_;
};

}  // namespace orvantis::cookies
