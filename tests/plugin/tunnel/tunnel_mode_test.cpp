// The full tunnel end to end on the real parts, in network namespaces of the
// test's own: the plugin library, the core (v2ray behind the xray adapter)
// and, across a veth pair, a small internet with a VLESS server on v2ray, a
// web site, a UDP echo and a resolver (see test_internet.h). While the
// tunnel is up, TCP, UDP and DNS reach the internet only through the VLESS
// server, the bypassed network and the server itself go direct, and IPv6
// goes nowhere; stopping, and the next start after a crash, leave the
// namespace's routes, rules and firewall exactly as they were.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "channel/status_event.h"
#include "tests/plugin/proxy_mode/proxy_session.h"
#include "tests/plugin/tunnel/internet_test.h"
#include "tests/plugin/tunnel/network_state.h"
#include "tests/plugin/tunnel/test_internet.h"
#include "tests/plugin/tunnel/tunnel_start.h"
#include "tests/support/child_process_posix.h"

namespace orvantis::testing {
namespace {

using namespace std::chrono_literals;

bool AllEnded(const std::vector<pid_t>& processes) {
  return std::none_of(processes.begin(), processes.end(), ProcessIsRunning);
}

using TunnelModeTest = InternetTest;

TEST_F(TunnelModeTest, CarriesTcpUdpAndDnsThroughTheServerAndLeavesTheNetworkAsItWas) {
  PluginSession session;
  ASSERT_TRUE(session.loaded());
  ASSERT_TRUE(session.Call("initializeVless", channel::Map{}).success);
  const int listen = session.host().Call("tessel_vless/status", "listen");
  ASSERT_TRUE(session.host().RunUntil([&] { return session.host().Answered(listen); }));
  const std::size_t resolverPeersBefore = internet().ResolverPeers().size();

  const channel::Envelope started = session.Call("startVless", TunnelStart());
  ASSERT_TRUE(started.success) << started.code << ": " << started.message;
  const std::vector<pid_t> cores = CoreProcessesUnder(getpid());
  EXPECT_EQ(cores.size(), 2u);

  EXPECT_EQ(Lookup(kResolverAddress, kSiteName), kSiteAddress);
  const std::vector<std::string> peers = internet().ResolverPeers();
  const std::vector<std::string> asked(peers.begin() + static_cast<std::ptrdiff_t>(resolverPeersBefore), peers.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), kServerAddress), asked.end());
  EXPECT_EQ(std::find(asked.begin(), asked.end(), kClientAddress), asked.end()) << "a DNS query went around the tunnel";

  EXPECT_EQ(FetchPage(kSiteAddress, kSiteName), kServerAddress);
  EXPECT_EQ(ExchangeDatagram(kEchoAddress, kEchoPort, "ping"), kServerAddress);
  EXPECT_EQ(FetchPage(kBypassedSiteAddress, kSiteName), kClientAddress);
  EXPECT_EQ(FetchPage(kSiteIpv6Address, kSiteName), std::nullopt) << "IPv6 went around the tunnel";

  // The counters of the tunnel's traffic reach the application.
  EXPECT_TRUE(session.host().RunUntil(
      [&] {
        const auto events = session.host().Events("tessel_vless/status");
        if (events.empty()) return false;
        const std::optional<channel::StatusEvent> sample = channel::ParseStatusEvent(events.back());
        return sample && sample->connected && sample->downlinkTotal > 0 && sample->generation == 3;
      },
      20s));

  ASSERT_TRUE(session.Call("stopVless").success);
  EXPECT_TRUE(WaitUntil([&] { return AllEnded(cores); }, 10s));
  EXPECT_EQ(NetworkState(), before_);
  EXPECT_EQ(FetchPage(kSiteAddress, kSiteName), kClientAddress);
  EXPECT_EQ(FetchPage(kSiteIpv6Address, kSiteName), "2001:db8:1::2");
  EXPECT_EQ(ConfigFilesIn(Root() / "runtime"), 0);
}

TEST_F(TunnelModeTest, AProgramKilledWhileConnectedHasItsTunnelUndoneByTheNextStart) {
  ChildProcess holder({ORVANTIS_CONNECTION_HOLDER, TunnelConfig(), "tunnel", kBypassedSubnet});
  ASSERT_TRUE(holder.started());
  ASSERT_TRUE(WaitUntil([] { return FetchPage(kSiteAddress, kSiteName) == kServerAddress; }, 30s));
  const std::vector<pid_t> cores = CoreProcessesUnder(holder.pid());
  ASSERT_EQ(cores.size(), 2u);

  ASSERT_TRUE(holder.Signal(SIGKILL));
  ASSERT_TRUE(holder.WaitForExit(10s));
  EXPECT_TRUE(WaitUntil([&] { return AllEnded(cores); }, 10s));
  // The crash left the steering in place, into a core that is gone.
  EXPECT_TRUE(SteeringTableExists());
  EXPECT_EQ(FetchPage(kSiteAddress, kSiteName), std::nullopt);

  PluginSession next;  // the next start of the application
  ASSERT_TRUE(next.loaded());
  EXPECT_EQ(NetworkState(), before_);
  EXPECT_EQ(FetchPage(kSiteAddress, kSiteName), kClientAddress);
}

TEST_F(TunnelModeTest, ACoreThatDiesGivesTheNetworkBackAtOnce) {
  PluginSession session;
  ASSERT_TRUE(session.Call("startVless", TunnelStart()).success);
  const std::vector<pid_t> cores = CoreProcessesUnder(getpid());
  ASSERT_FALSE(cores.empty());
  for (pid_t core : cores) kill(core, SIGKILL);
  EXPECT_TRUE(WaitUntil([&] { return NetworkState() == before_; }, 10s));
  EXPECT_EQ(FetchPage(kSiteAddress, kSiteName), kClientAddress);
  ASSERT_TRUE(session.Call("stopVless").success);
  EXPECT_EQ(NetworkState(), before_);
}

}  // namespace
}  // namespace orvantis::testing
