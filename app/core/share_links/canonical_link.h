#pragma once
// A share link written from a profile, for entries that came without one
// (JSON and YAML). Built only from the profile's fields in a fixed order, so
// the same server gives the same link on every refresh, and reading the link
// back gives the same profile.

#include <string>

#include "app/core/share_links/server_profile.h"

namespace orvantis::links {

// `profile` must have passed NormalizeProfile.
std::string CanonicalLink(const ServerProfile& profile);

}  // namespace orvantis::links
