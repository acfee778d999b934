#pragma once
// Remembers a recent failure of the primary host for 60 s, so subscription
// downloads try the CDN first meanwhile; any answer from the primary host
// ends the preference at once.

#include <chrono>
#include <functional>
#include <optional>

namespace orvantis::api {

class CdnFallbackWindow {
 public:
  // Elapsed time of a monotonic stopwatch.
  using Clock = std::function<std::chrono::milliseconds()>;

  static constexpr std::chrono::milliseconds kLength{60000};

  // Without a clock: a steady stopwatch started now.
  explicit CdnFallbackWindow(Clock clock = {});

  void directFailed();
  // An answer (of any status) arrived on the primary route.
  void clear() { preferCdnUntil_.reset(); }
  bool preferCdn() const;

 private:
  Clock clock_;
  std::optional<std::chrono::milliseconds> preferCdnUntil_;
};

}  // namespace orvantis::api
