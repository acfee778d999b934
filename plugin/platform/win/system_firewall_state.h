#pragma once
// The firewall's state through its COM API (INetFwPolicy2 of hnetcfg).

#include "plugin/platform/firewall_state.h"

namespace orvantis::platform {

class SystemFirewallState final : public FirewallStateSource {
 public:
  std::optional<FirewallState> Read() override;
};

}  // namespace orvantis::platform
