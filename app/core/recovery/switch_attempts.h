#pragma once
// The budget of switch attempts in one recovery cycle: three, started after
// growing pauses, and refilled by a session that lasted long enough to count
// as a success.

#include <chrono>
#include <optional>

namespace orvantis::recovery {

struct AttemptPolicy {
  // Before attempt 1 (and any earlier), 2, and 3 or later.
  std::chrono::milliseconds firstPause{3000};
  std::chrono::milliseconds secondPause{10000};
  std::chrono::milliseconds laterPause{30000};
  // A session at least this long refills the budget.
  std::chrono::microseconds freshSession = std::chrono::seconds(90);
};

class SwitchAttempts {
 public:
  static constexpr int kMaxAttempts = 3;

  explicit SwitchAttempts(AttemptPolicy policy = {}) : policy_(policy) {}

  int count() const { return count_; }
  // Another attempt is allowed.
  bool canTryAgain() const { return count_ < kMaxAttempts; }
  // The wait before attempt `attempt`.
  std::chrono::milliseconds pauseBefore(int attempt) const;
  // The wait before the next attempt.
  std::chrono::milliseconds pauseBeforeNext() const { return pauseBefore(count_ + 1); }
  // Counts an attempt and gives the pause for it; none and no
  // change once the budget is spent.
  std::optional<std::chrono::milliseconds> countAttempt();
  // A session of `length` that just ended; a long one refills the budget.
  void sessionEnded(std::chrono::microseconds length);
  void reset() { count_ = 0; }

 private:
  AttemptPolicy policy_;
  int count_ = 0;
};

}  // namespace orvantis::recovery
