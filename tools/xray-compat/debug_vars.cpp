/*
 * Turns a flat list of named counters into one nested JSON line. Each name is split into kind,
 * tag, a fixed word and a direction, and the value is stored under the first two, so counters that
 * differ just in direction meet in one object.
 */
#include "tools/xray-compat/debug_vars.h"

#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvantis::xray_compat {
namespace {

constexpr std::string_view kSeparator = ">>>";

// "a>>>b>>>c>>>d" as its four parts; fewer or more give none.
std::optional<std::array<std::string_view, 4>> SplitName(std::string_view name) {
  std::array<std::string_view, 4> parts;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The first three parts end at a separator and the fourth takes the rest, so "a>>>b>>>c" fails
    // when i is 2.
    const std::size_t end = i + 1 < parts.size() ? name.find(kSeparator) : std::string_view::npos;
    if (i + 1 < parts.size() && end == std::string_view::npos) return std::nullopt;
    parts[i] = name.substr(0, end);
    if (end != std::string_view::npos) name.remove_prefix(end + kSeparator.size());
  }
  if (parts[3].find(kSeparator) != std::string_view::npos) return std::nullopt;
  return parts;
}

}  // namespace

std::string FormatDebugVars(const std::vector<StatCounter>& counters) {
  nlohmann::ordered_json stats = {{"inbound", nlohmann::ordered_json::object()},
                                  {"outbound", nlohmann::ordered_json::object()},
                                  {"user", nlohmann::ordered_json::object()}};
  for (const StatCounter& counter : counters) {
    const auto parts = SplitName(counter.name);
    if (!parts || !stats.contains(std::string((*parts)[0])) || (*parts)[2] != "traffic" ||
        ((*parts)[3] != "uplink" && (*parts)[3] != "downlink")) {
      continue;
    }
    nlohmann::ordered_json& link = stats[std::string((*parts)[0])][std::string((*parts)[1])];
    // operator[] leaves null for a tag seen for the first time; filling in both directions keeps
    // the pair complete when one counter is absent.
    if (link.is_null()) link = {{"uplink", 0}, {"downlink", 0}};
    link[std::string((*parts)[3])] = counter.value;
  }
  return nlohmann::ordered_json{{"stats", std::move(stats)}}.dump() + "\n";
}

}  // namespace orvantis::xray_compat
