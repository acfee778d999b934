#pragma once
// What a connect asks the plugin for: the local ports shifted past programs
// that hold them, the server's name resolved while the network is still
// direct, and the core configuration (in tunnel mode also the configuration
// for the tun2socks fallback, should the core's own adapter fail).

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <optional>
#include <variant>

#include "app/core/share_links/share_link_entry.h"
#include "app/core/vpn/core_platform.h"
#include "app/core/vpn/vpn_snapshot.h"

namespace orvantis::vpn {

struct StartPlan {
  int portShift = 0;
  StartRequest request;
  // Tunnel mode only: the start to try when the core's own adapter fails.
  std::optional<StartRequest> fallback;
};

enum class StartPlanFailure {
  // Every shift of the local ports collides with a program that holds one.
  noFreePorts,
};

// What the person keeps outside the tunnel, as this connect applies it.
struct StartRouting {
  QStringList directNetworks;  // resolved, canonical "a.b.c.d/p"
  QStringList directApps;      // program paths
  bool killSwitchOn = false;   // nothing may go past the tunnel then
};

struct StartPlanSettings {
  std::chrono::milliseconds nameLookup{5000};
  StartRouting routing;
};

// The plan for `server` once the port shift and its address are known.
StartPlan buildStartPlan(const links::ShareLinkEntry& server, ConnectionMode mode, int portShift,
                         const std::optional<QString>& serverIpv4, const StartRouting& routing = {});

// Chooses the port shift and resolves the server's name (an address that is
// not IPv4 text; none when the lookup fails or outlasts `nameLookup`).
QCoro::Task<std::variant<StartPlan, StartPlanFailure>> planStart(links::ShareLinkEntry server, ConnectionMode mode,
                                                                 StartPlanSettings settings);

}  // namespace orvantis::vpn
