#pragma once
// The kill switch until the firewall one is linked in: arming fails (the
// application then reports that protection is off), disarming has nothing to
// undo, and no armed flag is ever set.

#include <memory>

#include "plugin/services/plugin_services.h"

namespace orvantis {

std::shared_ptr<KillSwitch> MakeUnavailableKillSwitch();

}  // namespace orvantis
