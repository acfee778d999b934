/*
 * Rewrites a configuration in place so that traffic enters through the virtual adapter. The
 * adapter's inbound and the outbound for bypassing programs are replaced by tag, the routing
 * section is replaced whole, and the DNS section is only amended. The same program list decides
 * both the bypass outbound and the rule naming it, so neither appears without the other.
 */
#include "app/core/vpn_config/native_tun.h"

#include "app/core/vpn_config/ipv4_shape.h"
#include "app/core/vpn_config/tunnel_rules.h"
#include "app/core/vpn_config/windows_executable.h"

namespace orvantis::vpn {
namespace {

using nlohmann::ordered_json;

// The list under `key` without the entries tagged `tag`; empty when it is no list.
ordered_json withoutTag(const ordered_json& config, const char* key, const char* tag) {
  ordered_json result = ordered_json::array();
  const auto list = config.find(key);
  if (list == config.end() || !list->is_array()) return result;
  for (const ordered_json& entry : *list) {
    // Objects are checked first because value() throws on other JSON types. Dropping the old entry
    // keeps a repeated application from adding a duplicate.
    if (!entry.is_object() || entry.value("tag", ordered_json()) != tag) result.push_back(entry);
  }
  return result;
}

// The default routes split each address family into two halves. As longer prefixes they win over
// an existing default route without replacing it.
ordered_json tunInbound(const std::vector<std::string>& routes) {
  return {{"tag", kTunInboundTag},
          {"protocol", "tun"},
          {"settings",
           {{"name", "orvantis"},
            {"mtu", 1500},
            {"gateway", ordered_json::array({"10.0.85.2/24", "fd85:85::2/64"})},
            {"dns", ordered_json::array({"1.1.1.1", "8.8.8.8"})},
            {"autoSystemRoutingTable", routes},
            {"autoOutboundsInterface", "auto"}}}};
}

// The order matters: DNS and the exceptions must stand before the final rule, which takes all TCP
// and UDP from the adapter. Except for the server's rule, each is limited to the adapter's
// inbound.
ordered_json routing(const std::optional<std::string>& serverAddress, const std::vector<std::string>& programs) {
  const ordered_json fromTun = ordered_json::array({kTunInboundTag});
  ordered_json rules = ordered_json::array();
  rules.push_back({{"type", "field"}, {"inboundTag", fromTun}, {"port", 53}, {"outboundTag", "dns-out"}});
  if (serverAddress && !serverAddress->empty()) rules.push_back(serverDirectRule(*serverAddress));
  if (!programs.empty()) {
    rules.push_back(
        {{"type", "field"}, {"inboundTag", fromTun}, {"process", programs}, {"outboundTag", kDirectAppsOutboundTag}});
  }
  rules.push_back({{"type", "field"}, {"inboundTag", fromTun}, {"network", "tcp,udp"}, {"outboundTag", "proxy"}});
  return {{"domainStrategy", "AsIs"}, {"rules", rules}};
}

// Keeps the resolver settings and pins the server's name to its address resolved
// before connecting, since a resolver asked later would itself go through the tunnel.
void pinServerName(ordered_json& config, const std::optional<std::string>& serverAddress,
                   const std::optional<std::string>& serverIp) {
  ordered_json& dns = config["dns"];
  if (!dns.is_object()) dns = ordered_json::object();
  dns["queryStrategy"] = "UseIPv4";
  // Only a name with a resolved IPv4 address is pinned; a server already given as IPv4 needs no
  // lookup. The query strategy above is set either way.
  if (!serverAddress || serverAddress->empty() || isIpv4Shaped(*serverAddress) || !serverIp ||
      !isIpv4Shaped(*serverIp)) {
    return;
  }
  ordered_json& hosts = dns["hosts"];
  if (!hosts.is_object()) hosts = ordered_json::object();
  hosts[*serverAddress] = ordered_json::array({*serverIp});
}

}  // namespace

void applyNativeTun(ordered_json& config, const NativeTunOptions& options,
                           const std::optional<std::string>& serverAddress) {
  if (!options.enabled) return;

  ordered_json inbounds = withoutTag(config, "inbounds", kTunInboundTag);
  inbounds.push_back(tunInbound(options.routes));
  config["inbounds"] = std::move(inbounds);

  // With the kill switch on the list is empty, so no program gets a way past the tunnel.
  const std::vector<std::string> programs =
      options.killSwitchOn ? std::vector<std::string>{} : distinctWindowsExecutables(options.directApps);

  // An earlier bypass outbound is removed even when no program is chosen now.
  ordered_json outbounds = withoutTag(config, "outbounds", kDirectAppsOutboundTag);
  if (!programs.empty()) outbounds.push_back({{"tag", kDirectAppsOutboundTag}, {"protocol", "freedom"}});
  ensureDnsOutbound(outbounds);
  config["outbounds"] = std::move(outbounds);

  config["routing"] = routing(serverAddress, programs);
  pinServerName(config, serverAddress, options.serverIp);
}

}  // namespace orvantis::vpn
