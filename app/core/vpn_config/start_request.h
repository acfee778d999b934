#pragma once
// The arguments of the native "startVless" call, as data; the channel layer
// turns them into the call's map.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::vpn {

struct StartVlessArguments {
  std::int64_t generation = 0;
  std::string remark;
  std::string config;  // normalised, compact
  std::optional<std::vector<std::string>> blockedApps;  // none when empty
  std::optional<std::vector<std::string>> bypassSubnets;  // none when empty
  bool proxyOnly = false;
  std::string notificationDisconnectButtonName = "DISCONNECT";
  bool nativeTun = false;  // the configuration carries the built-in adapter
};

// True when an object in "inbounds" has "protocol" "tun"; false for text that is not such JSON.
bool hasTunInbound(std::string_view config);

// Throws StartConfigError when the configuration fails the checks of normalizeStartConfig.
StartVlessArguments startVlessArguments(std::int64_t generation, std::string remark, std::string_view config,
                                        std::vector<std::string> blockedApps, std::vector<std::string> bypassSubnets,
                                        bool proxyOnly);

}  // namespace orvantis::vpn
