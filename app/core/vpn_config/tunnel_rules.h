#pragma once
// Pieces shared by the tunnel layers of the configuration.

#include <string>

#include <nlohmann/json.hpp>

namespace orvantis::vpn {

// The rule that sends traffic to the server itself past the tunnel: "ip" for
// an IPv4 address, "domain" "full:<name>" for a name.
nlohmann::ordered_json serverDirectRule(const std::string& address);

// Appends {"tag": "dns-out", "protocol": "dns"} to the outbound list unless one is tagged so.
void ensureDnsOutbound(nlohmann::ordered_json& outbounds);

}  // namespace orvantis::vpn
