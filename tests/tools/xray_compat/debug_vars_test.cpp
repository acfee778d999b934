/*
 * Checks the JSON that FormatDebugVars builds from flat counter names. A name has four parts split
 * by >>>: kind, tag, the word traffic, and direction.
 */
#include "tools/xray-compat/debug_vars.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace orvantis::xray_compat {
namespace {

// A direction without a counter is reported as 0: in_proxy has only downlink 7, so its uplink is
// 0.
TEST(DebugVars, GroupsTrafficCountersByKindAndTagAsXrayDoes) {
  const std::vector<StatCounter> counters = {
      {"outbound>>>proxy>>>traffic>>>uplink", 512},
      {"outbound>>>proxy>>>traffic>>>downlink", 4096},
      {"inbound>>>in_proxy>>>traffic>>>downlink", 7},
      {"user>>>a@b>>>traffic>>>uplink", 3},
      // Not traffic counters of a kind xray reports: left out.
      {"outbound>>>proxy>>>traffic>>>sideways", 1},
      {"outbound>>>proxy>>>latency>>>uplink", 1},
      {"group>>>g>>>traffic>>>uplink", 1},
      {"outbound>>>proxy>>>traffic", 1},
      {"outbound>>>a>>>b>>>traffic>>>uplink", 1},
  };
  const std::string text = FormatDebugVars(counters);
  EXPECT_EQ(text.back(), '\n');
  // Parsed with plain json, so member order does not count here.
  EXPECT_EQ(nlohmann::json::parse(text), nlohmann::json::parse(R"({"stats": {
      "inbound": {"in_proxy": {"uplink": 0, "downlink": 7}},
      "outbound": {"proxy": {"uplink": 512, "downlink": 4096}},
      "user": {"a@b": {"uplink": 3, "downlink": 0}}}})"));
  // The three kinds are present even without counters.
  EXPECT_EQ(nlohmann::json::parse(FormatDebugVars({})),
            nlohmann::json::parse(R"({"stats": {"inbound": {}, "outbound": {}, "user": {}}})"));
}

}  // namespace
}  // namespace orvantis::xray_compat
