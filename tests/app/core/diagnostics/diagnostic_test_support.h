#pragma once

// Shared by the diagnostics tests: a settable clock and an error type of the
// program's own kind whose message holds private text that must never leak.

#include <chrono>
#include <exception>
#include <nlohmann/json.hpp>
#include <source_location>
#include <stdexcept>
#include <string>

#include "app/core/diagnostics/diagnostic_clock.h"
#include "app/core/diagnostics/diagnostic_error.h"

namespace orvantis::testing {

inline constexpr const char* kPrivateText = "alice@example.com /home/alice/secret";

struct FakeClock {
  // 2025-03-04T05:06:07.089Z
  std::chrono::system_clock::time_point wall =
      std::chrono::sys_days{std::chrono::year{2025} / 3 / 4} + std::chrono::hours{5} +
      std::chrono::minutes{6} + std::chrono::seconds{7} + std::chrono::milliseconds{89};
  std::chrono::steady_clock::time_point monotonic{};

  DiagnosticClock clock() {
    return {[this] { return wall; }, [this] { return monotonic; }};
  }
  void advance(std::chrono::milliseconds step) {
    wall += step;
    monotonic += step;
  }
};

class OwnError : public std::runtime_error, public DiagnosticError {
 public:
  explicit OwnError(FailureClass kind, std::source_location at = std::source_location::current())
      : std::runtime_error(kPrivateText), DiagnosticError(at), kind_(kind) {}
  FailureClass failureClass() const noexcept override { return kind_; }

 private:
  FailureClass kind_;
};

template <typename E>
std::exception_ptr thrown(E error) {
  try {
    throw error;
  } catch (...) {
    return std::current_exception();
  }
}

// `outer` thrown while handling `cause`, which becomes its nested exception.
inline std::exception_ptr wrapping(FailureClass outer, const std::exception_ptr& cause) {
  try {
    std::rethrow_exception(cause);
  } catch (...) {
    try {
      std::throw_with_nested(OwnError(outer));
    } catch (...) {
      return std::current_exception();
    }
  }
}

inline nlohmann::json parsed(const std::string& record) { return nlohmann::json::parse(record); }

}  // namespace orvantis::testing
