/*
 * Finds and updates delays by a linear search on the link, so the list keeps its measuring order,
 * and put changes an existing entry in place instead of adding a second one.
 */
#include "app/core/probes/probe_state.h"

#include <algorithm>

namespace orvantis::probes {

std::optional<int> ProbeState::delayOf(const QString& link) const {
  const auto found = std::find_if(delays.begin(), delays.end(), [&](const auto& entry) { return entry.first == link; });
  if (found == delays.end()) return std::nullopt;
  return found->second;
}

void ProbeState::put(const QString& link, int delayMs) {
  const auto found = std::find_if(delays.begin(), delays.end(), [&](const auto& entry) { return entry.first == link; });
  if (found != delays.end()) {
    found->second = delayMs;
  } else {
    delays.emplace_back(link, delayMs);
  }
}

}  // namespace orvantis::probes
