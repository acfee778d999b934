#pragma once
// What makes a server profile usable, whatever format it came from. Checked
// once here so that links, YAML and JSON entries obey the same rules and
// build the same configuration.

#include "app/core/share_links/server_profile.h"

namespace orvantis::links {

// False when the profile cannot become a working configuration: a missing
// or malformed field, a control character, a field over kMaxFieldBytes, a
// cipher, flow or mode the core does not know, or a combination it refuses
// (reality outside vless/trojan, flow outside TCP with TLS or reality, ...).
// Otherwise tidies it in place: the remark is trimmed and cut to
// kMaxRemarkBytes, fields that do not belong to its transport, security or
// protocol are cleared, and defaults are filled in (vless encryption "none",
// vmess security "auto", reality fingerprint "chrome").
bool NormalizeProfile(ServerProfile& profile);

}  // namespace orvantis::links
