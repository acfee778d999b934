#pragma once
// The kill switch of this system's firewall: nftables on Linux, netsh
// advfirewall on Windows (netsh_kill_switch.h). Arming needs root or
// administrator rights (checked before the persistent armed flag is
// written); the flag is set before the block and cleared only once the block
// is gone, so a crash in between leaves the flag that makes the next start look.

#include <memory>

#include "plugin/services/plugin_services.h"

namespace orvantis {

std::shared_ptr<KillSwitch> MakeFirewallKillSwitch();

}  // namespace orvantis
