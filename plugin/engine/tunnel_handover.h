#pragma once
// The full tunnel's handover on this system. On Linux every TCP and UDP flow
// of the machine is steered into a transparent inbound of the core (see
// tunnel_steering.h); the servers' addresses and the bypass subnets go
// direct. On Windows the traffic goes into a virtual adapter, the core's
// own or tun2socks' (see windows_tunnel_handover.h).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plugin/engine/proxy_config.h"
#include "plugin/engine/traffic_handover.h"
#include "plugin/services/plugin_services.h"

namespace orvantis::engine {

// None where this build has no such tunnel. `bypassSubnets` are networks
// the frame has already checked; `stateFolder` is private to this user and
// keeps the undo record of the system changes; `backend` is the adapter the
// configuration was written for (Windows only).
std::unique_ptr<TrafficHandover> MakeTunnelHandover(const std::vector<std::string>& bypassSubnets, PortProbe ports,
                                                    const std::filesystem::path& stateFolder, TunnelBackend backend);

// Whether a tunnel can start here now: the rights and the system's tools.
bool TunnelPossible();

// Undoes the system changes of a tunnel whose run never released them (the
// program was killed); true when there was something to undo.
bool RemoveLeftoverTunnel(const std::filesystem::path& stateFolder);

}  // namespace orvantis::engine
