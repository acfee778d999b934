#pragma once
// Whether the computer is on Wi-Fi or Ethernet: the UDP flow check is worth
// its traffic only there.

namespace orvantis::vpn {

// False when the medium is anything else or cannot be told.
bool networkIsWifiOrEthernet();

}  // namespace orvantis::vpn
