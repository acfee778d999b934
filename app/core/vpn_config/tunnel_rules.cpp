/*
 * Builds the routing pieces shared by the tunnel steps: the server's direct rule, the DNS outbound
 * and the rule for networks kept outside the tunnel. Outbounds are looked up by tag and added only
 * when absent, so an existing one keeps its settings.
 */
#include "app/core/vpn_config/tunnel_rules.h"

#include <algorithm>

#include "app/core/vpn_config/ipv4_shape.h"

namespace orvantis::vpn {

using nlohmann::ordered_json;

ordered_json serverDirectRule(const std::string& address) {
  ordered_json rule = {{"type", "field"}};
  if (isIpv4Shaped(address)) {
    rule["ip"] = ordered_json::array({address});
  } else {
    // "full:" matches this exact name and not its subdomains.
    rule["domain"] = ordered_json::array({"full:" + address});
  }
  rule["outboundTag"] = "direct";
  return rule;
}

void ensureDnsOutbound(ordered_json& outbounds) {
  const bool present = std::any_of(outbounds.begin(), outbounds.end(), [](const ordered_json& outbound) {
    return outbound.is_object() && outbound.value("tag", ordered_json()) == "dns-out";
  });
  if (!present) outbounds.push_back(ordered_json{{"tag", "dns-out"}, {"protocol", "dns"}});
}

namespace {

bool isDnsRule(const ordered_json& rule) {
  return rule.is_object() && rule.value("outboundTag", ordered_json()) == "dns-out" && rule.contains("port");
}

}  // namespace

void routeNetworksDirect(ordered_json& config, const std::vector<std::string>& networks) {
  if (networks.empty() || !config.is_object()) return;
  ordered_json& outbounds = config["outbounds"];
  if (!outbounds.is_array()) outbounds = ordered_json::array();
  const bool direct = std::any_of(outbounds.begin(), outbounds.end(), [](const ordered_json& outbound) {
    return outbound.is_object() && outbound.value("tag", ordered_json()) == "direct";
  });
  if (!direct) outbounds.push_back(ordered_json{{"tag", "direct"}, {"protocol", "freedom"}});

  // Adding a key can move the other members, since ordered_json stores them in a vector; the
  // outbounds reference must not be used from here on.
  ordered_json& routing = config["routing"];
  if (!routing.is_object()) routing = ordered_json::object();
  ordered_json& rules = routing["rules"];
  if (!rules.is_array()) rules = ordered_json::array();
  // The new rule goes behind the leading DNS rules and before the rest: DNS, server, everything
  // becomes DNS, networks, server, everything.
  auto position = rules.begin();
  while (position != rules.end() && isDnsRule(*position)) ++position;
  rules.insert(position, ordered_json{{"type", "field"}, {"ip", networks}, {"outboundTag", "direct"}});
}

}  // namespace orvantis::vpn
