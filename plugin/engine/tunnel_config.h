#pragma once
// Prepares the application's tunnel-mode configuration for the Linux full
// tunnel: the core's "tun" inbound (a virtual adapter, which the Linux
// tunnel does not use) becomes a transparent inbound on a loopback port that
// takes what the traffic steering hands over, keeping its tag so the
// routing rules still name it; every outbound's sockets carry the core's
// mark, so the core's own traffic (to the server, and "direct" traffic) is
// never steered back into it. Every other byte stays as the application
// wrote it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::engine {

struct TunnelConfig {
  std::string text;
  // The servers' addresses (names or IPv4 texts) of the outbounds, which
  // must reach the network directly.
  std::vector<std::string> serverAddresses;
};

// A configuration without a "tun" inbound (the one for an outside tun2socks)
// gets the transparent inbound added, tagged "tun-in". None when the
// configuration is not a JSON object with a list of inbounds.
std::optional<TunnelConfig> PrepareLinuxTunnelConfig(std::string_view config, std::uint16_t inboundPort,
                                                     std::uint32_t coreMark);

// The servers' addresses of the configuration's outbounds, as in
// TunnelConfig; none when it is not a JSON object.
std::vector<std::string> ConfigServerAddresses(std::string_view config);

}  // namespace orvantis::engine
