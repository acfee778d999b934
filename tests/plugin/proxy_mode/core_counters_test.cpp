// The proxy outbound's counters read from the real core (v2ray behind the
// xray adapter): from its metrics endpoint when the configuration gives it
// one, by `api statsquery` when nothing answers there.

#include "plugin/engine/core_counters.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "plugin/engine/proxy_config.h"
#include "plugin/platform/loopback_ports.h"
#include "tests/plugin/proxy_mode/proxy_session.h"
#include "tests/support/child_process_posix.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/socks5_client.h"
#include "tests/support/loopback_http_client.h"

namespace orvantis::testing {
namespace {

using namespace std::chrono_literals;

struct Case {
  const char* name;
  std::string extraMember;  // placed first in the application's configuration
  bool probeUnusedPort;     // the counters are told of a metrics port nobody serves
  bool usesMetrics;
};

TEST(CoreCounters, ReadTheMetricsEndpointWhenTheCoreHasOneElseQueryTheCore) {
  const std::filesystem::path root = IsolateEnvironment("core-counters");
  LoopbackHttpServer web(kPageBody);
  LoopbackVlessServer server(root / "server");
  ASSERT_TRUE(web.listening());
  ASSERT_TRUE(server.ready());
  const std::vector<Case> cases = {
      {"the endpoint the plugin adds", "", false, true},
      // A metrics member without listen: the core serves no endpoint.
      {"a core without the endpoint", R"("metrics": {"tag": "m"},)", true, false},
  };
  for (const Case& c : cases) {
    const std::uint16_t socks = FreeLoopbackPort();
    std::string config = ClientConfig(socks, FreeLoopbackPort(), server.port());
    config.insert(config.find('{') + 1, c.extraMember);
    const engine::PortProbe ports{platform::IsPortFree, platform::FindFreePort};
    const std::optional<engine::ProxyConfig> prepared = engine::PrepareProxyConfig(config, ports);
    ASSERT_TRUE(prepared) << c.name;
    const std::filesystem::path file = root / "core.json";
    std::ofstream(file) << prepared->text;
    ChildProcess core({ORVANTIS_CORE_FILE, "-config", file.string()});
    ASSERT_TRUE(WaitForLoopbackListener(socks, 10s)) << c.name;

    std::string error;
    const UniqueFd tunnel = Socks5Connect(socks, "127.0.0.1", web.port(), &error);
    ASSERT_TRUE(tunnel.valid()) << c.name << ": " << error;
    ASSERT_EQ(HttpGetBody(tunnel.get(), "/", "127.0.0.1"), std::string(kPageBody)) << c.name;

    const int metricsPort = c.probeUnusedPort ? FreeLoopbackPort() : prepared->metricsPort;
    engine::CoreCounters counters(ORVANTIS_CORE_FILE, prepared->apiAddress, metricsPort);
    TrafficTotals totals{-1, -1};
    ASSERT_TRUE(counters.Read(totals)) << c.name;
    EXPECT_EQ(counters.UsesMetrics(), c.usesMetrics) << c.name;
    // The request and the page went through the proxy outbound.
    EXPECT_GT(totals.uplink, 0) << c.name;
    EXPECT_GT(totals.downlink, static_cast<std::int64_t>(sizeof kPageBody)) << c.name;

    // The next reading goes the same way and sees more traffic.
    const UniqueFd again = Socks5Connect(socks, "127.0.0.1", web.port(), &error);
    ASSERT_TRUE(again.valid()) << c.name << ": " << error;
    ASSERT_TRUE(HttpGetBody(again.get(), "/", "127.0.0.1")) << c.name;
    TrafficTotals later = totals;
    ASSERT_TRUE(counters.Read(later)) << c.name;
    EXPECT_EQ(counters.UsesMetrics(), c.usesMetrics) << c.name;
    EXPECT_GT(later.downlink, totals.downlink) << c.name;
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace orvantis::testing
