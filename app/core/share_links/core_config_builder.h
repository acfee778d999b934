#pragma once
// The full core configuration for one server: log "error"; one SOCKS inbound
// "in_proxy" on 127.0.0.1:10807 (no auth, UDP, sniffing http/tls/quic); the
// outbounds "proxy" (the server), "direct" (freedom, AsIs) and "blackhole";
// routing "AsIs" without rules.

#include <nlohmann/json.hpp>

#include "app/core/share_links/server_profile.h"

namespace orvantis::links {

// `profile` must have passed NormalizeProfile.
nlohmann::ordered_json BuildCoreConfig(const ServerProfile& profile);

}  // namespace orvantis::links
