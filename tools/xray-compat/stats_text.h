#pragma once
// Converts v2ctl's answer to StatsService.QueryStats (protobuf text) into the
// JSON that `xray api statsquery` prints.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::xray_compat {

struct StatCounter {
  std::string name;
  std::int64_t value = 0;  // v2ctl leaves out a zero value
  bool operator==(const StatCounter&) const = default;
};

// The request text v2ctl sends: `pattern: "<pattern>" reset: false`.
std::string QueryStatsRequest(std::string_view pattern);

// Reads blocks like `stat: < name: "a>>>b" value: 12 >`; empty when the text
// is not in that form. Fields other than name and value are skipped.
std::optional<std::vector<StatCounter>> ParseQueryStatsText(std::string_view text);

// xray's layout: one member per line, four-space indent, a newline at the end.
std::string FormatStatsJson(const std::vector<StatCounter>& counters);

}  // namespace orvantis::xray_compat
