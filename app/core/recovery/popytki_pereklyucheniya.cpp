/*
 * Counts switch attempts up to a fixed limit and picks the pause from the attempt's number.
 */
#include "app/core/recovery/popytki_pereklyucheniya.h"

namespace orvantis::recovery {

std::chrono::milliseconds PopytkiPereklyucheniya::pauzaPeredPopytkoy(int attempt) const {
  if (attempt <= 1) return policy_.firstPause;
  if (attempt == 2) return policy_.secondPause;
  return policy_.laterPause;
}

std::optional<std::chrono::milliseconds> PopytkiPereklyucheniya::sleduyushchaya() {
  if (count_ >= kMaxAttempts) return std::nullopt;
  // Counted before the pause is chosen, so a fresh budget yields the pauses for attempts 1, 2 and
  // 3, then none.
  ++count_;
  return pauzaPeredPopytkoy(count_);
}

void PopytkiPereklyucheniya::udachnyySeans(std::chrono::microseconds length) {
  if (length >= policy_.freshSession) count_ = 0;
}

}  // namespace orvantis::recovery
