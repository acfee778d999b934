#include "plugin/engine/tunnel_handover.h"

namespace orvantis::engine {

std::unique_ptr<TrafficHandover> MakeTunnelHandover(const std::vector<std::string>&, PortProbe,
                                                    const std::filesystem::path&) {
  return nullptr;
}

bool TunnelPossible() { return false; }

bool RemoveLeftoverTunnel(const std::filesystem::path&) { return false; }

}  // namespace orvantis::engine
