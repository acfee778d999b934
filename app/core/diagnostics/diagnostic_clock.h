#pragma once

// The two times a recorder reads: the wall clock for `utc` and freshness, a
// monotonic one for `mono` and the deduplication window. Tests set both.

#include <chrono>
#include <functional>

namespace orvantis {

struct DiagnosticClock {
  std::function<std::chrono::system_clock::time_point()> wallNow;
  std::function<std::chrono::steady_clock::time_point()> monotonicNow;

  static DiagnosticClock system() {
    return {[] { return std::chrono::system_clock::now(); },
            [] { return std::chrono::steady_clock::now(); }};
  }
};

}  // namespace orvantis
