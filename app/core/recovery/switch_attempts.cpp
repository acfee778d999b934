#include "app/core/recovery/switch_attempts.h"

namespace orvantis::recovery {

std::chrono::milliseconds SwitchAttempts::pauseBefore(int attempt) const {
  if (attempt <= 1) return policy_.firstPause;
  if (attempt == 2) return policy_.secondPause;
  return policy_.laterPause;
}

std::optional<std::chrono::milliseconds> SwitchAttempts::countAttempt() {
  if (count_ >= kMaxAttempts) return std::nullopt;
  ++count_;
  return pauseBefore(count_);
}

void SwitchAttempts::sessionEnded(std::chrono::microseconds length) {
  if (length >= policy_.freshSession) count_ = 0;
}

}  // namespace orvantis::recovery
