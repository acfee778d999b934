/*
 * Stores the moment up to which the CDN is preferred, as a reading of an elapsed-time clock.
 */
#include "app/core/api/cdn_fallback_window.h"

namespace orvantis::api {
namespace {

CdnFallbackWindow::Clock stopwatch() {
  const auto started = std::chrono::steady_clock::now();
  return [started] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  };
}

}  // namespace

CdnFallbackWindow::CdnFallbackWindow(Clock clock) : clock_(clock ? std::move(clock) : stopwatch()) {}

// A failure at 10000 ms sets the end to 70000 ms, at which the preference is already over; a later
// failure restarts the full length.
void CdnFallbackWindow::directFailed() { preferCdnUntil_ = clock_() + kLength; }

bool CdnFallbackWindow::preferCdn() const { return preferCdnUntil_ && clock_() < *preferCdnUntil_; }

}  // namespace orvantis::api
