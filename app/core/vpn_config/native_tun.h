#pragma once
// The tunnel layer for the core's built-in virtual adapter: the adapter as an
// inbound, chosen programs routed past the tunnel, the server's name pinned.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvantis::vpn {

inline constexpr const char* kTunInboundTag = "orvantis-tun-in";
inline constexpr const char* kDirectAppsOutboundTag = "orvantis-direct-apps";

struct NativeTunOptions {
  bool enabled = false;
  // Programs whose traffic bypasses the tunnel; ignored while the kill switch is on.
  std::vector<std::string> directApps;
  bool killSwitchOn = false;
  // Both address families: an IPv6 route left outside would carry traffic
  // past the tunnel on a network that has IPv6.
  std::vector<std::string> routes{"0.0.0.0/1", "128.0.0.0/1", "::/1", "8000::/1"};
  // The server's address resolved before the tunnel exists.
  std::optional<std::string> serverIp;
};

// Changes `config` (a JSON object) in place; nothing happens unless `options.enabled`.
void applyNativeTun(nlohmann::ordered_json& config, const NativeTunOptions& options,
                           const std::optional<std::string>& serverAddress);

}  // namespace orvantis::vpn
