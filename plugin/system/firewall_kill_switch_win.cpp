#include "plugin/system/firewall_kill_switch.h"

namespace orvantis {

std::shared_ptr<KillSwitch> MakeFirewallKillSwitch() { return nullptr; }

}  // namespace orvantis
