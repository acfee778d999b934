#pragma once
// The full-tunnel start the tests make against the small internet of
// test_internet.h, as the application would ask for it.

#include <string>

#include "channel/value.h"

namespace orvantis::testing {

// The tunnel-mode configuration as the application sends it: local SOCKS and
// HTTP inbounds, the "tun" inbound the plugin turns into its transparent
// one, DNS to the core's resolver, the server past the tunnel, everything
// else through the server.
std::string TunnelConfig();

// startVless's arguments: that configuration, tunnel mode, the internet's
// bypassed network past the tunnel.
channel::Value TunnelStart();

}  // namespace orvantis::testing
