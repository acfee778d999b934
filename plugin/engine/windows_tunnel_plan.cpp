#include "plugin/engine/windows_tunnel_plan.h"

#include <algorithm>
#include <array>

#include "plugin/engine/json_spans.h"

namespace orvantis::engine {
namespace {

// In the order they are tried.
constexpr std::array<std::uint32_t, 5> kPublicDns{
    0x01010101,  // 1.1.1.1
    0x08080808,  // 8.8.8.8
    0x09090909,  // 9.9.9.9
    0x08080404,  // 8.8.4.4
    0x01000001,  // 1.0.0.1
};

std::array<std::uint8_t, 16> Bytes(std::uint32_t address) {
  return {static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
          static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
}

std::uint32_t Mask(int prefix) { return prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix); }

bool Inside(std::uint32_t address, const platform::Ipv4Network& network) {
  return (address & Mask(network.prefix)) == network.address;
}

bool InsideAny(std::uint32_t address, const std::vector<platform::Ipv4Network>& networks) {
  return std::any_of(networks.begin(), networks.end(),
                     [address](const platform::Ipv4Network& network) { return Inside(address, network); });
}

platform::RouteRow PhysicalRow(const platform::BestRoute& physical, const platform::Ipv4Network& network) {
  return {.family = platform::RouteFamily::kIpv4,
          .destination = Bytes(network.address),
          .prefixLength = network.prefix,
          .nextHop = Bytes(physical.nextHop),
          .interfaceIndex = physical.interfaceIndex,
          .metric = kTunnelMetric};
}

void AddRow(std::vector<platform::RouteRow>& rows, const platform::RouteRow& row) {
  if (platform::CheckTunnelRoute(row) != platform::RouteRowRefusal::kNone) return;
  if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
}

platform::RouteRow Ipv6Half(std::uint8_t firstByte, std::uint32_t adapterIndex) {
  platform::RouteRow row{.family = platform::RouteFamily::kIpv6,
                         .prefixLength = 1,
                         .interfaceIndex = adapterIndex,
                         .metric = kTunnelMetric};
  row.destination[0] = firstByte;
  return row;
}

int PortOf(const JsonSpan* value) {
  if (value == nullptr || value->kind != JsonSpan::Kind::kNumber || value->text.empty() || value->text.size() > 5 ||
      !std::all_of(value->text.begin(), value->text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  const int port = std::stoi(value->text);
  return port <= 65535 ? port : 0;
}

}  // namespace

bool IsPrivateIpv4(std::uint32_t address) {
  for (const platform::Ipv4Network& network :
       {platform::Ipv4Network{0x0A000000, 8}, platform::Ipv4Network{0xAC100000, 12},
        platform::Ipv4Network{0xC0A80000, 16}, platform::Ipv4Network{0x64400000, 10}}) {
    if (Inside(address, network)) return true;
  }
  return false;
}

WindowsTunnelPlan PlanBuiltInTunnel(const platform::BestRoute& physical,
                                    const std::vector<platform::Ipv4Network>& bypass) {
  WindowsTunnelPlan plan;
  for (const platform::Ipv4Network& network : bypass) AddRow(plan.bypassRows, PhysicalRow(physical, network));
  // Were every candidate bypassed the last is asked anyway, and the check
  // reports the capture missing rather than passing unchecked.
  plan.captureProbe = kPublicDns.back();
  for (const std::uint32_t candidate : kPublicDns) {
    if (!InsideAny(candidate, bypass)) {
      plan.captureProbe = candidate;
      break;
    }
  }
  return plan;
}

std::optional<WindowsTunnelPlan> PlanWindowsTunnel(const platform::BestRoute& physical,
                                                   const std::vector<std::uint32_t>& servers,
                                                   const std::vector<std::uint32_t>& systemDns,
                                                   const std::vector<platform::Ipv4Network>& bypass) {
  WindowsTunnelPlan plan;
  // Everything that keeps the physical way, as networks, so that a tunnel
  // name server can be checked against all of it at once.
  std::vector<platform::Ipv4Network> past;
  for (const std::uint32_t server : servers) past.push_back({server, 32});
  for (const std::uint32_t dns : systemDns) {
    if (!IsPrivateIpv4(dns) ||
        std::find(plan.bypassedDns.begin(), plan.bypassedDns.end(), dns) != plan.bypassedDns.end()) {
      continue;
    }
    plan.bypassedDns.push_back(dns);
    past.push_back({dns, 32});
  }
  past.insert(past.end(), bypass.begin(), bypass.end());
  for (const platform::Ipv4Network& network : past) AddRow(plan.bypassRows, PhysicalRow(physical, network));

  for (const std::uint32_t dns : kPublicDns) {
    if (plan.tunnelDns.size() == 2) break;
    if (!InsideAny(dns, past)) plan.tunnelDns.push_back(dns);
  }
  if (plan.tunnelDns.size() < 2) return std::nullopt;
  plan.captureProbe = plan.tunnelDns.front();
  return plan;
}

std::vector<platform::RouteRow> CaptureRows(std::uint32_t adapterIndex) {
  std::vector<platform::RouteRow> rows;
  for (const std::uint32_t half : {0x00000000u, 0x80000000u}) {
    rows.push_back({.family = platform::RouteFamily::kIpv4,
                    .destination = Bytes(half),
                    .prefixLength = 1,
                    .nextHop = Bytes(kTunnelGateway),
                    .interfaceIndex = adapterIndex,
                    .metric = kTunnelMetric});
  }
  rows.push_back(Ipv6Half(0x00, adapterIndex));
  rows.push_back(Ipv6Half(0x80, adapterIndex));
  return rows;
}

std::vector<platform::RouteRow> LeftoverCaptureRows(std::uint32_t adapterIndex) {
  std::vector<platform::RouteRow> rows = CaptureRows(adapterIndex);
  for (platform::RouteRow& row : rows) row.nextHop = {};
  return rows;
}

int SocksInboundPort(std::string_view config) {
  const std::optional<JsonSpan> root = ParseJsonSpans(config);
  if (!root || root->kind != JsonSpan::Kind::kObject) return 0;
  const JsonSpan* inbounds = root->Member("inbounds");
  if (inbounds == nullptr || inbounds->kind != JsonSpan::Kind::kArray) return 0;
  for (const char* tag : {"in_proxy", "socks-in", "socks"}) {
    for (const JsonSpan& inbound : inbounds->items) {
      if (inbound.Text("tag") == tag) return PortOf(inbound.Member("port"));
    }
  }
  for (const JsonSpan& inbound : inbounds->items) {
    if (inbound.Text("protocol") == "socks") return PortOf(inbound.Member("port"));
  }
  return 0;
}

}  // namespace orvantis::engine
