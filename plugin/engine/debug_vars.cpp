/*
 * Walks the parsed metrics answer from the root through "stats" and "outbound" to "proxy" and
 * reads its two counters. A missing step below "stats" means nothing has been counted yet, while a
 * step of the wrong kind rejects the whole answer. The member pointers point into root, which must
 * outlive them.
 */
#include "plugin/engine/debug_vars.h"

#include <charconv>

#include "plugin/engine/json_spans.h"

namespace orvantis::engine {
namespace {

// A missing counter is 0; one that is not a whole number spoils the answer.
bool ReadCounter(const JsonSpan& link, std::string_view name, std::int64_t& value) {
  const JsonSpan* counter = link.Member(name);
  if (counter == nullptr) return true;
  if (counter->kind != JsonSpan::Kind::kNumber) return false;
  const std::string& digits = counter->text;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The number must use up all its text: "1.5" stops at the dot and fails, as does a value beyond
  // 64 bits.
  return error == std::errc() && end == digits.data() + digits.size();
}

}  // namespace

std::optional<TrafficTotals> ProxyTrafficFromDebugVars(std::string_view json) {
  const std::optional<JsonSpan> root = ParseJsonSpans(json);
  if (!root || root->kind != JsonSpan::Kind::kObject) return std::nullopt;
  const JsonSpan* stats = root->Member("stats");
  if (stats == nullptr || stats->kind != JsonSpan::Kind::kObject) return std::nullopt;
  TrafficTotals totals;
  const JsonSpan* outbound = stats->Member("outbound");
  if (outbound == nullptr) return totals;
  if (outbound->kind != JsonSpan::Kind::kObject) return std::nullopt;
  const JsonSpan* proxy = outbound->Member("proxy");
  if (proxy == nullptr) return totals;
  if (proxy->kind != JsonSpan::Kind::kObject || !ReadCounter(*proxy, "uplink", totals.uplink) ||
      !ReadCounter(*proxy, "downlink", totals.downlink)) {
    return std::nullopt;
  }
  return totals;
}

}  // namespace orvantis::engine
