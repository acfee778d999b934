#pragma once
// The middle value of a bench's rounds.

#include <algorithm>
#include <vector>

namespace orvantis::bench {

template <typename T>
T median(std::vector<T> values) {
  if (values.empty()) return T{};
  std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

}  // namespace orvantis::bench
