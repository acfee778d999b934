/*
 * Builds the rule that sends the server's own traffic to "direct", and supplies the outbound that
 * DNS rules point to.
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
    // "full:" matches the whole name only, so subdomains are not affected.
    rule["domain"] = ordered_json::array({"full:" + address});
  }
  rule["outboundTag"] = "direct";
  return rule;
}

void ensureDnsOutbound(ordered_json& outbounds) {
  const bool present = std::any_of(outbounds.begin(), outbounds.end(), [](const ordered_json& outbound) {
    return outbound.is_object() && outbound.value("tag", ordered_json()) == "dns-out";
  });
  // Added at the end, because the core uses the first outbound as its default.
  if (!present) outbounds.push_back(ordered_json{{"tag", "dns-out"}, {"protocol", "dns"}});
}

}  // namespace orvantis::vpn
