#pragma once
// The mode a connection is made in: the person's choice, held against the
// rights the program runs with and what the plugin's build can do.

#include <optional>

#include "app/core/vpn/vpn_snapshot.h"

namespace orvantis::vpn {

struct ModeChoice {
  ConnectionMode chosen = ConnectionMode::tunnel;
  // Unknown until the plugin answered.
  std::optional<bool> elevated;
  // The plugin refused a tunnel start because its build has none.
  bool tunnelUnavailable = false;

  bool tunnelAllowed() const { return chosen == ConnectionMode::tunnel && elevated.value_or(false); }
  ConnectionMode effective() const {
    return tunnelAllowed() && !tunnelUnavailable ? ConnectionMode::tunnel : ConnectionMode::proxy;
  }
  // Tunnel mode is chosen and allowed, but this build has no tunnel.
  bool fallsBackToProxy() const { return tunnelAllowed() && tunnelUnavailable; }
  bool needsElevation() const { return chosen == ConnectionMode::tunnel && !elevated.value_or(false); }
};

}  // namespace orvantis::vpn
