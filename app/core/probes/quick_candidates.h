#pragma once
// The servers a pre-connect probe tries, at most three: the current one,
// then one from each group not yet covered while fewer than two are chosen,
// then any in list order.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace orvantis::probes {

inline constexpr std::size_t kQuickCandidates = 3;

// `groupOf` and `idOf` give a candidate's group and identity, both comparable with ==.
template <typename Candidate, typename GroupOf, typename IdOf>
std::vector<Candidate> quickProbeCandidates(const std::vector<Candidate>& candidates,
                                            const std::optional<Candidate>& current, GroupOf groupOf, IdOf idOf) {
  std::vector<Candidate> chosen;
  const auto isChosen = [&](const Candidate& candidate) {
    return std::any_of(chosen.begin(), chosen.end(), [&](const Candidate& c) { return idOf(c) == idOf(candidate); });
  };
  const auto groupCovered = [&](const Candidate& candidate) {
    return std::any_of(chosen.begin(), chosen.end(),
                       [&](const Candidate& c) { return groupOf(c) == groupOf(candidate); });
  };
  if (current && std::any_of(candidates.begin(), candidates.end(),
                             [&](const Candidate& c) { return idOf(c) == idOf(*current); })) {
    chosen.push_back(*current);
  }
  for (const Candidate& candidate : candidates) {
    if (chosen.size() >= 2) break;
    if (!groupCovered(candidate)) chosen.push_back(candidate);
  }
  for (const Candidate& candidate : candidates) {
    if (chosen.size() >= kQuickCandidates) break;
    if (!isChosen(candidate)) chosen.push_back(candidate);
  }
  return chosen;
}

}  // namespace orvantis::probes
