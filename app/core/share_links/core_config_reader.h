#pragma once
// Reads JSON core configurations (one object, or an array of them). Only the
// server is taken from each: the outbound tagged "proxy", else the first
// outbound of a supported proxy protocol, plus the configuration's "remarks".
// Everything else (other outbounds, routing, DNS, mux, socket options) is
// left behind; the configuration is rebuilt from the profile.

#include <optional>
#include <string_view>
#include <vector>

#include "app/core/share_links/server_profile.h"

namespace orvantis::links {

// Empty when the text is not a JSON object or array. Configurations without
// a usable outbound are left out (the profiles are not yet checked).
std::optional<std::vector<ServerProfile>> ReadCoreConfigs(std::string_view text);

}  // namespace orvantis::links
