#pragma once
// Pieces shared by the tunnel layers of the configuration.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvantis::vpn {

// The rule that sends traffic to the server itself past the tunnel: "ip" for
// an IPv4 address, "domain" "full:<name>" for a name.
nlohmann::ordered_json serverDirectRule(const std::string& address);

// Appends {"tag": "dns-out", "protocol": "dns"} to the outbound list unless one is tagged so.
void ensureDnsOutbound(nlohmann::ordered_json& outbounds);

// Sends `networks` ("a.b.c.d/p") past the tunnel in any mode: an "ip" rule to
// "direct" ahead of every rule but the DNS rule, and a "direct" freedom
// outbound unless one is tagged so. Nothing changes without networks.
void routeNetworksDirect(nlohmann::ordered_json& config, const std::vector<std::string>& networks);

}  // namespace orvantis::vpn
