/*
 * Checks how the proxy outbound's totals are picked from the JSON of the debug variables. The
 * table separates two outcomes that must not be mixed up: totals that may be zero because nothing
 * was counted yet, and nullopt for an answer that can't be used.
 */
#include "plugin/engine/debug_vars.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvantis::engine {
namespace {

struct Shape {
  const char* name;
  std::string json;
  // Holding nullopt means that reading must fail; an empty TrafficTotals means that it must
  // succeed without any traffic.
  std::optional<TrafficTotals> expected;
};

TEST(ProxyTrafficFromDebugVars, ReadsTheProxyOutboundOfEveryShape) {
  // Missing outbound, proxy or direction members are accepted, but a missing stats member or a
  // wrong type is not. The first row lists downlink before uplink, so members must be found by
  // name, and 8589934592 is 2 to the power of 33, which a 32-bit counter would lose.
  const std::vector<Shape> shapes = {
      {"xray's answer, other members around the counters",
       R"({"cmdline":["xray","-config","c.json"],"memstats":{"Alloc":1,"BySize":[{"Size":0}]},
           "stats":{"inbound":{"in_proxy":{"uplink":7,"downlink":8}},
                    "outbound":{"direct":{"uplink":1,"downlink":2},"proxy":{"downlink":4096,"uplink":512}}}})",
       TrafficTotals{512, 4096}},
      {"no counter for the proxy outbound yet", R"({"stats":{"inbound":{},"outbound":{}}})", TrafficTotals{}},
      {"no outbound member", R"({"stats":{}})", TrafficTotals{}},
      {"only one direction counted", R"({"stats":{"outbound":{"proxy":{"uplink":3}}}})", TrafficTotals{3, 0}},
      {"counters beyond 32 bits", R"({"stats":{"outbound":{"proxy":{"uplink":8589934592,"downlink":1}}}})",
       TrafficTotals{8589934592, 1}},
      {"not JSON", "404 page not found\n", std::nullopt},
      {"cut short", R"({"stats":{"outbound":{"proxy":{"uplink":3)", std::nullopt},
      {"no stats member (a core without counters)", R"({"memstats":{}})", std::nullopt},
      {"stats not an object", R"({"stats":[]})", std::nullopt},
      {"outbound not an object", R"({"stats":{"outbound":"proxy"}})", std::nullopt},
      {"proxy not an object", R"({"stats":{"outbound":{"proxy":12}}})", std::nullopt},
      {"a counter as text", R"({"stats":{"outbound":{"proxy":{"uplink":"12","downlink":1}}}})", std::nullopt},
      {"a fractional counter", R"({"stats":{"outbound":{"proxy":{"uplink":1.5,"downlink":1}}}})", std::nullopt},
      {"a counter beyond 64 bits", R"({"stats":{"outbound":{"proxy":{"uplink":99999999999999999999}}}})",
       std::nullopt},
      {"an array at the top", "[]", std::nullopt},
  };
  for (const Shape& shape : shapes) {
    const std::optional<TrafficTotals> read = ProxyTrafficFromDebugVars(shape.json);
    // Once both sides agree on having a value, one check of read is enough before both are
    // dereferenced.
    ASSERT_EQ(read.has_value(), shape.expected.has_value()) << shape.name;
    if (!read) continue;
    EXPECT_EQ(read->uplink, shape.expected->uplink) << shape.name;
    EXPECT_EQ(read->downlink, shape.expected->downlink) << shape.name;
  }
}

}  // namespace
}  // namespace orvantis::engine
