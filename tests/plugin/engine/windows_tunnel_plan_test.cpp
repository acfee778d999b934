// What the Windows full tunnel decides before it changes anything, on both
// systems: the rows past the tunnel and the name servers (a public system
// name server goes through the tunnel, a private one past it), the capture
// rows, the SOCKS inbound tun2socks feeds, and the netsh arguments that may
// ever be passed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/engine/windows_tunnel_plan.h"
#include "plugin/platform/route_rows.h"
#include "plugin/platform/windows_network.h"

namespace orvantis::engine {
namespace {

// Rows are compared as their journal lines, which keeps the expected values readable. The order is
// kept, so the comparisons also fix the order in which a plan lists its rows.
std::vector<std::string> Texts(const std::vector<platform::RouteRow>& rows) {
  std::vector<std::string> texts;
  for (const platform::RouteRow& row : rows) texts.push_back(platform::RouteRowText(row));
  return texts;
}

// The same for bare IPv4 addresses, which the plan holds as 32-bit numbers.
std::vector<std::string> Texts(const std::vector<std::uint32_t>& addresses) {
  std::vector<std::string> texts;
  for (const std::uint32_t address : addresses) texts.push_back(platform::Ipv4AddressText(address));
  return texts;
}

// The first part goes into the highest byte, so Ip(192, 0, 2, 1) is 0xC0000201. The parts are
// unsigned because shifting 192 by 24 bits would not fit a signed int.
constexpr std::uint32_t Ip(unsigned a, unsigned b, unsigned c, unsigned d) { return a << 24 | b << 16 | c << 8 | d; }

const platform::BestRoute kEthernet{.interfaceIndex = 4, .nextHop = Ip(192, 0, 2, 1)};
const platform::BestRoute kPpp{.interfaceIndex = 9, .nextHop = 0};
const std::uint32_t kServer = Ip(203, 0, 113, 7);

TEST(WindowsTunnelPlan, NameServersAndRowsPastTheTunnel) {
  const struct {
    const char* name;
    platform::BestRoute physical;
    std::vector<std::uint32_t> servers;
    std::vector<std::uint32_t> systemDns;
    std::vector<platform::Ipv4Network> bypass;
    std::vector<std::string> rows;
    std::vector<std::string> bypassedDns;
    std::vector<std::string> tunnelDns;
  } cases[] = {
      {"public system name server goes through the tunnel",
       kEthernet,
       {kServer},
       {Ip(1, 1, 1, 1)},
       {},
       {"4 203.0.113.7/32 via 192.0.2.1 if 4 metric 1"},
       {},
       {"1.1.1.1", "8.8.8.8"}},
      {"name server on the local network goes past it",
       kEthernet,
       {kServer},
       {Ip(192, 168, 1, 1)},
       {},
       {"4 203.0.113.7/32 via 192.0.2.1 if 4 metric 1", "4 192.168.1.1/32 via 192.0.2.1 if 4 metric 1"},
       {"192.168.1.1"},
       {"1.1.1.1", "8.8.8.8"}},
      {"every private range counts, public ones among them do not",
       kEthernet,
       {kServer},
       {Ip(10, 1, 2, 3), Ip(172, 31, 0, 1), Ip(100, 64, 0, 1), Ip(172, 32, 0, 1), Ip(100, 128, 0, 1), Ip(9, 9, 9, 9)},
       {},
       {"4 203.0.113.7/32 via 192.0.2.1 if 4 metric 1", "4 10.1.2.3/32 via 192.0.2.1 if 4 metric 1",
        "4 172.31.0.1/32 via 192.0.2.1 if 4 metric 1", "4 100.64.0.1/32 via 192.0.2.1 if 4 metric 1"},
       {"10.1.2.3", "172.31.0.1", "100.64.0.1"},
       {"1.1.1.1", "8.8.8.8"}},
      {"PPP default without next hop: on-link rows on its interface",
       kPpp,
       {kServer},
       {Ip(10, 64, 0, 1)},
       {platform::Ipv4Network{Ip(198, 51, 100, 0), 24}},
       {"4 203.0.113.7/32 via 0.0.0.0 if 9 metric 1", "4 10.64.0.1/32 via 0.0.0.0 if 9 metric 1",
        "4 198.51.100.0/24 via 0.0.0.0 if 9 metric 1"},
       {"10.64.0.1"},
       {"1.1.1.1", "8.8.8.8"}},
      {"tunnel name servers skip what goes past the tunnel",
       kEthernet,
       {Ip(1, 1, 1, 1)},
       {},
       {platform::Ipv4Network{Ip(8, 0, 0, 0), 8}},
       {"4 1.1.1.1/32 via 192.0.2.1 if 4 metric 1", "4 8.0.0.0/8 via 192.0.2.1 if 4 metric 1"},
       {},
       {"9.9.9.9", "1.0.0.1"}},
      {"a server twice and one on loopback give one row",
       kEthernet,
       {kServer, kServer, Ip(127, 0, 0, 1)},
       {},
       {},
       {"4 203.0.113.7/32 via 192.0.2.1 if 4 metric 1"},
       {},
       {"1.1.1.1", "8.8.8.8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<WindowsTunnelPlan> plan = PlanWindowsTunnel(c.physical, c.servers, c.systemDns, c.bypass);
    // This has to stop the test, as the lines below read through the optional.
    ASSERT_TRUE(plan);
    EXPECT_EQ(Texts(plan->bypassRows), c.rows);
    EXPECT_EQ(Texts(plan->bypassedDns), c.bypassedDns);
    EXPECT_EQ(Texts(plan->tunnelDns), c.tunnelDns);
  }
}

TEST(WindowsTunnelPlan, NoneWhenFewerThanTwoTunnelNameServersAreLeft) {
  const std::vector<platform::Ipv4Network> bypass{{Ip(0, 0, 0, 0), 1}};  // 1.x, 8.x and 9.x all past the tunnel
  EXPECT_FALSE(PlanWindowsTunnel(kEthernet, {kServer}, {}, bypass));
  EXPECT_FALSE(PlanWindowsTunnel(kEthernet, {Ip(1, 1, 1, 1), Ip(8, 8, 8, 8), Ip(9, 9, 9, 9), Ip(8, 8, 4, 4)}, {}, {}));
}

TEST(WindowsTunnelPlan, CaptureRowsOnTheAdapterForBothFamilies) {
  // Two /1 rows per family cover all addresses and win over a /0 default by their longer prefix,
  // so the physical default can stay in the table. IPv6 is captured too; otherwise its traffic
  // would keep to the physical way.
  EXPECT_EQ(Texts(CaptureRows(31)),
            (std::vector<std::string>{"4 0.0.0.0/1 via 10.0.85.1 if 31 metric 1",
                                      "4 128.0.0.0/1 via 10.0.85.1 if 31 metric 1", "6 ::/1 via :: if 31 metric 1",
                                      "6 8000::/1 via :: if 31 metric 1"}));
  // Plan and check live apart, so this ties them together: a capture row that the check refuses
  // could not be added.
  for (const platform::RouteRow& row : CaptureRows(31)) {
    EXPECT_EQ(platform::CheckTunnelRoute(row), platform::RouteRowRefusal::kNone) << platform::RouteRowText(row);
  }
}

TEST(WindowsTunnelPlan, TheBuiltInAdaptersBypassRowsLeaveOutLocalRanges) {
  // The loopback and link-local subnets would be refused by CheckTunnelRoute as reserved ranges.
  // They are left out of the plan, and the remaining subnet still gets its row.
  const std::vector<platform::Ipv4Network> bypass{
      {Ip(10, 0, 0, 0), 8}, {Ip(127, 0, 0, 0), 8}, {Ip(169, 254, 0, 0), 16}};
  EXPECT_EQ(Texts(PlanBuiltInTunnel(kEthernet, bypass).bypassRows),
            (std::vector<std::string>{"4 10.0.0.0/8 via 192.0.2.1 if 4 metric 1"}));
}

// The capture is checked by asking the route table about an address that
// must move to the tunnel: never one a bypass subnet or server keeps on the
// physical way, which would fail a good start.
TEST(WindowsTunnelPlan, TheCaptureIsCheckedWithAnAddressNothingKeepsOnThePhysicalWay) {
  EXPECT_EQ(PlanBuiltInTunnel(kEthernet, {}).captureProbe, Ip(1, 1, 1, 1));
  EXPECT_EQ(PlanBuiltInTunnel(kEthernet, {{Ip(1, 0, 0, 0), 8}, {Ip(8, 0, 0, 0), 8}}).captureProbe, Ip(9, 9, 9, 9));
  const std::optional<WindowsTunnelPlan> plan =
      PlanWindowsTunnel(kEthernet, {Ip(1, 1, 1, 1)}, {}, {{Ip(8, 8, 8, 0), 24}});
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->captureProbe, Ip(9, 9, 9, 9));
}

TEST(SocksInboundPort, FoundByTagThenByProtocol) {
  // The tag is stronger than both position and protocol: in_proxy wins over an earlier entry
  // tagged socks. Only when no tag fits does the protocol decide, as with port 1084. A result of 0
  // means no usable port, which includes a port given as a string, 70000 as more than 65535, and
  // inbounds or a root of the wrong JSON type.
  const struct {
    const char* config;
    int port;
  } cases[] = {
      {R"({"inbounds": [{"tag": "socks", "protocol": "mixed", "port": 1081},
                        {"tag": "in_proxy", "protocol": "socks", "port": 1080}]})",
       1080},
      {R"({"inbounds": [{"tag": "socks", "port": 1082}, {"tag": "socks-in", "port": 1083}]})", 1083},
      {R"({"inbounds": [{"tag": "http", "protocol": "http", "port": 8080}, {"tag": "x", "protocol": "socks", "port": 1084}]})",
       1084},
      {R"({"inbounds": [{"tag": "http", "protocol": "http", "port": 8080}]})", 0},
      {R"({"inbounds": [{"tag": "in_proxy", "protocol": "socks", "port": "1080"}]})", 0},
      {R"({"inbounds": [{"tag": "in_proxy", "protocol": "socks", "port": 70000}]})", 0},
      {R"({"inbounds": {"tag": "in_proxy"}})", 0},
      {R"([{"tag": "in_proxy", "port": 1080}])", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SocksInboundPort(c.config), c.port) << c.config;
}

TEST(NetshDnsCommands, TheTunnelAdapterAndIpv4AddressesOnly) {
  // The first command sets the adapter's list to one static server, and the second adds the other
  // at index 2, so their order matters. Each argument is a separate string, so none has to be
  // quoted or split again.
  const auto commands = platform::NetshDnsCommands("tessel_vless_tun", {"1.1.1.1", "8.8.8.8"});
  ASSERT_TRUE(commands);
  EXPECT_EQ(
      *commands,
      (std::vector<std::vector<std::string>>{
          {"interface", "ip", "set", "dns", "name=tessel_vless_tun", "static", "1.1.1.1", "primary", "validate=no"},
          {"interface", "ip", "add", "dns", "name=tessel_vless_tun", "8.8.8.8", "index=2", "validate=no"}}));

  const struct {
    const char* name;
    const char* adapter;
    std::vector<std::string> servers;
  } refused[] = {
      {"another adapter", "Ethernet", {"1.1.1.1"}},
      {"the name with more after it", "tessel_vless_tun\" static 6.6.6.6", {"1.1.1.1"}},
      {"the name in other case", "TESSEL_VLESS_TUN", {"1.1.1.1"}},
      {"no server", "tessel_vless_tun", {}},
      {"three servers", "tessel_vless_tun", {"1.1.1.1", "8.8.8.8", "9.9.9.9"}},
      {"a name, not an address", "tessel_vless_tun", {"dns.example"}},
      {"an IPv6 address", "tessel_vless_tun", {"2606:4700::1111"}},
      {"an argument smuggled in", "tessel_vless_tun", {"1.1.1.1 validate=yes"}},
      {"leading zeros", "tessel_vless_tun", {"001.1.1.1"}},
      {"a short form inet_aton would take", "tessel_vless_tun", {"1.1"}},
  };
  for (const auto& c : refused) EXPECT_FALSE(platform::NetshDnsCommands(c.adapter, c.servers)) << c.name;
}

}  // namespace
}  // namespace orvantis::engine
