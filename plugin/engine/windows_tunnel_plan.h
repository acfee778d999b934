#pragma once
// What the Windows full tunnel will change, worked out before it changes
// anything: which addresses keep the physical way (the servers, name servers
// on the local network, the bypass subnets), which name servers the tunnel
// uses, and the rows that capture everything else on the tunnel's adapter.
// Pure data in, data out, so the same choices hold on every system.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "plugin/platform/ipv4_network.h"
#include "plugin/platform/route_rows.h"
#include "plugin/platform/windows_network.h"

namespace orvantis::engine {

// The tun2socks adapter's own address and the next hop of its capture rows.
inline constexpr std::uint32_t kTunnelAdapterAddress = 0x0A005502;  // 10.0.85.2
inline constexpr int kTunnelAdapterPrefix = 24;
inline constexpr std::uint32_t kTunnelGateway = 0x0A005501;  // 10.0.85.1
inline constexpr std::uint32_t kTunnelMetric = 1;

struct WindowsTunnelPlan {
  // Through the physical interface's next hop (on-link when it has none).
  std::vector<platform::RouteRow> bypassRows;
  std::vector<std::uint32_t> bypassedDns;  // the system's name servers that keep the physical way
  std::vector<std::uint32_t> tunnelDns;    // two, for the tunnel's adapter
  // Asked of the route table to see the capture in place: a public address
  // nothing above keeps on the physical way, so it must move to the tunnel.
  std::uint32_t captureProbe = 0;
};

// 10/8, 172.16/12, 192.168/16 and 100.64/10: the addresses a name server on
// the local network (or the carrier's) has.
bool IsPrivateIpv4(std::uint32_t address);

// Servers and bypass subnets go past the tunnel; of the system's name
// servers only private ones do, since a public one would leak every lookup.
// Rows the tunnel may not add (a server on loopback, a subnet inside a
// local range) stay out: those addresses never leave this machine or its
// link anyway. None when no tunnel name server is left.
std::optional<WindowsTunnelPlan> PlanWindowsTunnel(const platform::BestRoute& physical,
                                                   const std::vector<std::uint32_t>& servers,
                                                   const std::vector<std::uint32_t>& systemDns,
                                                   const std::vector<platform::Ipv4Network>& bypass);

// The plan for the core's own adapter, which steers the rest itself: the
// bypass subnets alone through the physical way.
WindowsTunnelPlan PlanBuiltInTunnel(const platform::BestRoute& physical,
                                    const std::vector<platform::Ipv4Network>& bypass);

// 0.0.0.0/1 and 128.0.0.0/1 through the tunnel's gateway, ::/1 and 8000::/1
// on-link, all on `adapterIndex` with the tunnel's metric: their prefixes
// are longer than any default route's, so they win without touching it.
std::vector<platform::RouteRow> CaptureRows(std::uint32_t adapterIndex);

// The capture halves the core's own adapter may have left behind on
// `adapterIndex`, on-link, for removal.
std::vector<platform::RouteRow> LeftoverCaptureRows(std::uint32_t adapterIndex);

// The port of the configuration's SOCKS inbound: tagged "in_proxy", else
// "socks-in", else "socks", else the first with protocol "socks"; 0 when
// there is none.
int SocksInboundPort(std::string_view config);

}  // namespace orvantis::engine
