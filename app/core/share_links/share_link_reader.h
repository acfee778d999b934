#pragma once
// Reads one share link into a server profile; empty for an unknown scheme or
// a link that does not have the shape its scheme needs. The profile is not
// yet checked (see profile_rules.h).

#include <optional>
#include <string_view>

#include "app/core/share_links/server_profile.h"

namespace orvantis::links {

std::optional<ServerProfile> ReadShareLink(std::string_view link);

}  // namespace orvantis::links
