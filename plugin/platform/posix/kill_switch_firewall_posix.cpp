#include "plugin/platform/posix/kill_switch_firewall.h"

#include "plugin/platform/node_addresses.h"
#include "plugin/platform/posix/system_tools.h"
#include "plugin/platform/posix/tunnel_steering.h"

namespace orvantis::platform {

std::optional<std::vector<Ipv4Network>> ParseKillSwitchNodes(const std::string& nodes) {
  const std::optional<std::vector<std::string>> addresses = ParseNodeAddresses(nodes);
  if (!addresses) return std::nullopt;
  // None named is allowed: the core's own packets pass by their mark.
  std::vector<Ipv4Network> servers;
  for (const std::string& address : *addresses) {
    // The block's set holds IPv4 only, and IPv6 leaves not at all.
    std::optional<Ipv4Network> server = ParseIpv4Network(address + "/32");
    if (!server) return std::nullopt;
    servers.push_back(*server);
  }
  return servers;
}

std::string KillSwitchRuleset(const std::vector<Ipv4Network>& servers) {
  const std::string table = kKillSwitchTableName;
  const std::string elements = servers.empty() ? "" : " elements = { " + IntervalSetElements(servers) + " };";
  // The table is deleted first so that arming twice replaces, never doubles.
  return "table inet " + table + " {}\n" + "delete table inet " + table + "\n" + "table inet " + table + " {\n" +
         "  set servers { type ipv4_addr; flags interval;" + elements + " }\n" + "  counter dropped {}\n" +
         "  chain block_out {\n" + "    type filter hook output priority filter - 10; policy drop;\n" +
         "    oifname \"lo\" accept\n" + "    meta mark " + HexMark(kCoreMark) + " accept\n" +
         // The full tunnel's steered flows: rerouted to loopback, but this
         // hook still sees the interface they were first routed to.
         "    meta mark " + HexMark(kSteerMark) + " accept\n" + "    meta nfproto ipv4 ip daddr @servers accept\n" +
         "    meta nfproto ipv4 udp sport 68 udp dport 67 accept\n" + "    counter name dropped drop\n" + "  }\n" +
         "  chain block_forward {\n" + "    type filter hook forward priority filter - 10; policy drop;\n" + "  }\n" +
         "}\n";
}

bool ApplyKillSwitchFirewall(const std::vector<Ipv4Network>& servers, const std::filesystem::path& workFolder) {
  const std::optional<std::filesystem::path> nft = NftTool();
  return nft && Succeeded(ApplyNftScript(*nft, workFolder, KillSwitchRuleset(servers)));
}

bool RemoveKillSwitchFirewall() {
  const std::optional<std::filesystem::path> nft = NftTool();
  return nft && DeleteNftTable(*nft, kKillSwitchTableName);
}

}  // namespace orvantis::platform
