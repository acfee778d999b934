#pragma once
// The delays measured through a watched tunnel during one session: spikes are
// judged against them, and their summary is reported when the session ends.
// Only the latest kLimit are kept, so a session of any length stays small.

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace orvantis::probes {

// The middle of the sorted values; for an even count the rounded mean of the
// two middle ones. The values must not be empty.
int median(std::vector<int> values);

// A delay that is at least three times the median and at least this much is a spike.
inline constexpr int kMinSpikeDelayMs = 800;

struct SessionSummary {
  int median = 0;
  int worst = 0;
  int jitter = 0;  // rounded mean distance from the median
  bool operator==(const SessionSummary&) const = default;
};

class SessionSamples {
 public:
  static constexpr std::size_t kLimit = 240;

  // Whether `delayMs` is a spike against the kept samples; needs at least two before it.
  bool isSpike(int delayMs) const;
  void add(int delayMs);
  std::vector<int> values() const { return {samples_.begin(), samples_.end()}; }
  // None unless more than two samples were kept.
  std::optional<SessionSummary> summary() const;

 private:
  std::deque<int> samples_;
};

}  // namespace orvantis::probes
