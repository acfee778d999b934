/*
 * Judges new delays against a sliding window of recent ones and sums that window up, using the
 * median so that single outliers weigh little.
 */
#include "app/core/probes/session_samples.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvantis::probes {

int median(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return static_cast<int>(std::lround((static_cast<double>(values[middle - 1]) + values[middle]) / 2.0));
}

bool SessionSamples::isSpike(int delayMs) const {
  if (samples_.size() < 2) return false;
  std::vector<int> withThis = values();
  withThis.push_back(delayMs);
  // The new delay counts in the median too: after 100 and 120, a delay of 900 gives median 120 and
  // a threshold of max(360, 800) = 800, so it is a spike.
  return delayMs >= std::max(3 * median(std::move(withThis)), kMinSpikeDelayMs);
}

void SessionSamples::add(int delayMs) {
  samples_.push_back(delayMs);
  if (samples_.size() > kLimit) samples_.pop_front();
}

std::optional<SessionSummary> SessionSamples::summary() const {
  if (samples_.size() <= 2) return std::nullopt;
  const int middle = median(values());
  double distance = 0;
  // For 100, 120 and 900 the distances are 20, 0 and 780, giving a jitter of 267.
  for (const int sample : samples_) distance += std::abs(sample - middle);
  return SessionSummary{middle, *std::max_element(samples_.begin(), samples_.end()),
                        static_cast<int>(std::lround(distance / static_cast<double>(samples_.size())))};
}

}  // namespace orvantis::probes
