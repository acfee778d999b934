/*
 * Checks how a JSON proxy configuration is prepared for launch: busy inbound ports move, and
 * statistics and metrics endpoints on the loopback address are added when absent. The tests give
 * PrepareProxyConfig a text together with a made-up port probe, so the outcome does not depend on
 * which ports this machine has in use. The result pairs the rewritten text with the ports and
 * addresses found in it or chosen for it. Where structure matters, the text is parsed again with
 * ParseJsonSpans, which also proves that it is still valid JSON. Text that cannot be used gives no
 * result at all.
 */
#include "plugin/engine/proxy_config.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "plugin/engine/json_spans.h"

namespace orvantis::engine {
namespace {

// Ports listed as busy are taken; free ones are handed out from 20000 up.
PortProbe FakePorts(std::set<int> busy) {
  // The counter is shared so that copies of the probe continue one sequence: the first request
  // gets 20000, the next 20001. The numbers handed out are not compared with the busy set.
  auto next = std::make_shared<int>(20000);
  return PortProbe{[busy](int port) { return busy.count(port) == 0; },
                   [next] { return (*next)++; }};
}

// 10807 and 10808 each appear twice, once as an inbound port and once inside an outbound. A plain
// search and replace on the text would therefore change the wrong places too.
constexpr char kAppConfig[] = R"({
  "log": {"loglevel": "warning"},
  "inbounds": [
    {"tag": "in_proxy", "port": 10807, "listen": "127.0.0.1", "protocol": "socks"},
    {"tag": "in_http", "port": 10808, "listen": "127.0.0.1", "protocol": "http"}
  ],
  "outbounds": [
    {"tag": "proxy", "protocol": "vless",
     "settings": {"vnext": [{"address": "127.0.0.1", "port": 10807}]}},
    {"tag": "dns-out", "protocol": "dns", "settings": {"port": 10808}}
  ]
})";

TEST(PrepareProxyConfig, MovesOnlyBusyInboundPortsAndFindsBothInbounds) {
  const std::optional<ProxyConfig> prepared = PrepareProxyConfig(kAppConfig, FakePorts({10807}));
  ASSERT_TRUE(prepared);
  // The moved inbound takes the first free port, so it has to be served before the metrics
  // endpoint, which also draws from the probe.
  EXPECT_EQ(prepared->socksPort, 20000);
  EXPECT_EQ(prepared->httpPort, 10808);

  const std::optional<JsonSpan> root = ParseJsonSpans(prepared->text);
  ASSERT_TRUE(root) << prepared->text;
  const JsonSpan& outbounds = *root->Member("outbounds");
  // The server's port and the DNS port are not inbound ports: untouched.
  EXPECT_EQ(outbounds.items[0].Member("settings")->Member("vnext")->items[0].Member("port")->text,
            "10807");
  EXPECT_EQ(outbounds.items[1].Member("settings")->Member("port")->text, "10808");
}

TEST(PrepareProxyConfig, AddsStatisticsPolicyAndInterfaceOnce) {
  const std::optional<ProxyConfig> prepared = PrepareProxyConfig(kAppConfig, FakePorts({}));
  ASSERT_TRUE(prepared);
  EXPECT_EQ(prepared->apiAddress, "127.0.0.1:10085");
  const std::optional<JsonSpan> root = ParseJsonSpans(prepared->text);
  ASSERT_TRUE(root) << prepared->text;
  // Positions are compared, not just presence: policy and stats go in front of the configuration's
  // own members, and api comes after log.
  EXPECT_EQ(root->members[0].first, "policy");
  EXPECT_EQ(root->members[1].first, "stats");
  EXPECT_EQ(root->members[2].first, "log");
  EXPECT_EQ(root->members[3].first, "api");
  EXPECT_EQ(root->Member("api")->Text("listen"), "127.0.0.1:10085");
  // The loopback control interface answers statistics and nothing else: no
  // handler to add or remove outbounds, no logger to redirect.
  const JsonSpan* services = root->Member("api")->Member("services");
  ASSERT_NE(services, nullptr);
  ASSERT_EQ(services->items.size(), 1u);
  EXPECT_EQ(services->items[0].text, "StatsService");
  // The configuration asked for "warning"; preparing replaces that level.
  EXPECT_EQ(root->Member("log")->Text("loglevel"), "none");

  // Preparing its own result again adds nothing more.
  const std::optional<ProxyConfig> again = PrepareProxyConfig(prepared->text, FakePorts({}));
  ASSERT_TRUE(again);
  // The second pass has to recognise the api, policy, stats and metrics members of the first.
  // Otherwise they would appear twice, or metrics would move to another port.
  EXPECT_EQ(again->text, prepared->text);
}

TEST(PrepareProxyConfig, KeepsAnExistingInterfaceAndMovesABusyDefault) {
  const std::optional<ProxyConfig> own = PrepareProxyConfig(
      R"({"api":{"tag":"api","listen":"127.0.0.1:10095"},"inbounds":[]})", FakePorts({}));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->apiAddress, "127.0.0.1:10095");
  // Zero stands for an inbound that the configuration does not have.
  EXPECT_EQ(own->socksPort, 0);

  // Only the default 10085 is busy here, so it gives way to the first free port, 20000.
  const std::optional<ProxyConfig> moved = PrepareProxyConfig(kAppConfig, FakePorts({10085}));
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->apiAddress, "127.0.0.1:20000");
}

TEST(PrepareProxyConfig, GivesTheCoreALoopbackMetricsEndpointUnlessItHasOne) {
  struct Case {
    const char* name;
    std::string config;
    int metricsPort;
    std::optional<std::string> listen;  // the metrics listen text in the result
  };
  // A metrics member that is already there keeps its listen text in every case, usable or not. The
  // port is reported only for a loopback address with a valid number; 70000 exceeds the limit of
  // 65535, so the answer is 0.
  const std::vector<Case> cases = {
      {"none: a free port", kAppConfig, 20000, "127.0.0.1:20000"},
      {"a loopback one is used", R"({"metrics":{"listen":"127.0.0.1:9090"}})", 9090, "127.0.0.1:9090"},
      {"one without listen", R"({"metrics":{"tag":"m"}})", 0, std::nullopt},
      {"one on another host", R"({"metrics":{"listen":"0.0.0.0:9090"}})", 0, "0.0.0.0:9090"},
      {"one with a port out of range", R"({"metrics":{"listen":"127.0.0.1:70000"}})", 0, "127.0.0.1:70000"},
  };
  for (const Case& c : cases) {
    const std::optional<ProxyConfig> prepared = PrepareProxyConfig(c.config, FakePorts({}));
    ASSERT_TRUE(prepared) << c.name;
    EXPECT_EQ(prepared->metricsPort, c.metricsPort) << c.name;
    const std::optional<JsonSpan> root = ParseJsonSpans(prepared->text);
    ASSERT_TRUE(root) << c.name << "\n" << prepared->text;
    const JsonSpan* metrics = root->Member("metrics");
    ASSERT_NE(metrics, nullptr) << c.name;
    // Both sides are optional, so a missing listen must stay missing and does not equal an empty
    // text.
    EXPECT_EQ(metrics->Text("listen"), c.listen) << c.name;
  }
}

TEST(PrepareProxyConfig, SocksInboundWithoutTagAndRefusedTexts) {
  // Without tags the protocol decides. The http inbound comes first, so taking inbounds by
  // position would swap the two ports.
  const std::optional<ProxyConfig> untagged = PrepareProxyConfig(
      R"({"inbounds":[{"port":1080,"protocol":"http"},{"port":1081,"protocol":"socks"}]})",
      FakePorts({}));
  ASSERT_TRUE(untagged);
  EXPECT_EQ(untagged->socksPort, 1081);
  EXPECT_EQ(untagged->httpPort, 1080);

  // An array at the top, a trailing comma and an empty text are each refused as a whole, with
  // nothing repaired.
  EXPECT_FALSE(PrepareProxyConfig("[1,2]", FakePorts({})));
  EXPECT_FALSE(PrepareProxyConfig(R"({"a":1,})", FakePorts({})));
  EXPECT_FALSE(PrepareProxyConfig("", FakePorts({})));
}

}  // namespace
}  // namespace orvantis::engine
