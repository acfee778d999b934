/*
 * Checks how traffic counters are read from the core's output and where its statistics address
 * comes from. ParseStatsQueryLines fills a map of counters that ProxyTraffic reduces to uplink and
 * downlink totals, while ParseTunnelStats goes from JSON to totals in one step. For the address,
 * DetectApiAddressInConfig reports what a configuration says, and vpn_stats::ApiAddress falls back
 * to a default when it can't use that.
 */
#include "plugin/engine/core_stats.h"

#include <gtest/gtest.h>

namespace orvantis::engine {
namespace {

TEST(ParseStatsQueryLines, ReadsNameValueEntriesLineByLine) {
  // Trailing commas and a bare word make this invalid JSON, so it has to be read line by line. A
  // value that is no number counts as 0, and the 99 is dropped because its entry has no name; the
  // name of the entry before must not carry over.
  const std::string output =
      "{\n"
      "    \"stat\": [\n"
      "        {\n"
      "            \"name\": \"outbound>>>proxy>>>traffic>>>uplink\",\n"
      "            \"value\": 12,\n"
      "        },\n"
      "        {\n"
      "            \"name\": \"inbound>>>in_proxy>>>traffic>>>downlink\",\n"
      "            \"value\": not-a-number\n"
      "        },\n"
      "        {\n"
      "            \"value\": 99\n"
      "        }\n"
      "    ]\n"
      "}\n";
  const CounterMap counters = ParseStatsQueryLines(output);
  EXPECT_EQ(counters, (CounterMap{{"outbound>>>proxy>>>traffic>>>uplink", 12},
                                  {"inbound>>>in_proxy>>>traffic>>>downlink", 0}}));
}

TEST(ProxyTraffic, CountsOnlyTheProxyOutbound) {
  // Adding the inbound counter as well would give an uplink of 200, and the direct outbound would
  // swamp the downlink.
  const CounterMap counters{{"outbound>>>proxy>>>traffic>>>uplink", 100},
                            {"outbound>>>proxy>>>traffic>>>downlink", 900},
                            {"inbound>>>in_proxy>>>traffic>>>uplink", 100},
                            {"outbound>>>direct>>>traffic>>>downlink", 5000}};
  const TrafficTotals totals = ProxyTraffic(counters);
  EXPECT_EQ(totals.uplink, 100);
  EXPECT_EQ(totals.downlink, 900);
}

TEST(ParseTunnelStats, AddsUpProxyCountersOfTheStatList) {
  // The uplink is 10 + 5 = 15, since the name ending in uplink2 counts too. The last entry has no
  // value and adds nothing to the 70.
  const std::string output = R"({"stat":[
    {"name":"outbound>>>proxy>>>traffic>>>uplink","value":10},
    {"name":"outbound>>>proxy>>>traffic>>>uplink2","value":5},
    {"name":"outbound>>>proxy>>>traffic>>>downlink","value":70},
    {"name":"outbound>>>direct>>>traffic>>>downlink","value":1000},
    {"name":"outbound>>>proxy>>>traffic>>>downlink"}]})";
  const std::optional<TrafficTotals> totals = ParseTunnelStats(output);
  ASSERT_TRUE(totals);
  EXPECT_EQ(totals->uplink, 15);
  EXPECT_EQ(totals->downlink, 70);

  // An empty list is a valid answer with zero traffic, whereas a missing list or text that isn't
  // JSON gives no totals at all.
  const std::optional<TrafficTotals> empty = ParseTunnelStats(R"({"stat":[]})");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->uplink + empty->downlink, 0);
  EXPECT_FALSE(ParseTunnelStats("{}"));
  EXPECT_FALSE(ParseTunnelStats("error: connection refused"));
}

TEST(DetectApiAddressInConfig, ReadsListenOrAddressAndPort) {
  const struct {
    const char* config;
    std::optional<std::string> expected;
  } cases[] = {
      {R"({"api":{"tag":"api","listen":"127.0.0.1:10095"}})", "127.0.0.1:10095"},
      {R"({"API" : {"port": 10096}})", "127.0.0.1:10096"},
      {R"({"api":{"address":"127.0.0.1:10097","port":1}})", "127.0.0.1:10097"},
      {R"({"api":{"address":"10.1.1.1","port":5}})", "10.1.1.1:5"},
      {R"({"api":{"address":"10.1.1.1"}})", "10.1.1.1"},
      {R"({"api":{"tag":"api"}})", std::nullopt},
      {R"({"inbounds":[]})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectApiAddressInConfig(c.config), c.expected) << c.config;
}

TEST(VpnStatsApiAddress, AcceptsOnlyLoopbackWithAValidPort) {
  // Port 0, a port above 65535 and a non-loopback address all lead to the default. So does a port
  // on its own, although the detection above would complete it.
  const struct {
    const char* config;
    const char* expected;
  } cases[] = {
      {R"({"api":{"listen":"127.0.0.1:10095"}})", "127.0.0.1:10095"},
      {R"({"api":{"listen":"127.0.0.1:0"}})", "127.0.0.1:10085"},
      {R"({"api":{"listen":"127.0.0.1:70000"}})", "127.0.0.1:10085"},
      {R"({"api":{"listen":"0.0.0.0:10095"}})", "127.0.0.1:10085"},
      {R"({"api":{"port":10095}})", "127.0.0.1:10085"},
      {R"({"inbounds":[]})", "127.0.0.1:10085"},
  };
  for (const auto& c : cases) EXPECT_EQ(vpn_stats::ApiAddress(c.config), c.expected) << c.config;
}

}  // namespace
}  // namespace orvantis::engine
