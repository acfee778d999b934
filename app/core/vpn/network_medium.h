#pragma once
// What the computer is connected by, as the system tells it: the UDP flow
// check is worth its traffic only on Wi-Fi or Ethernet, and telemetry says
// which kind of network a measurement was taken on.

namespace orvantis::vpn {

// `unknown` when the system cannot tell.
enum class NetworkMedium { unknown, none, ethernet, wifi, mobile, bluetooth, other };

NetworkMedium currentNetworkMedium();

// False when the medium is anything else or cannot be told.
bool networkIsWifiOrEthernet();

}  // namespace orvantis::vpn
