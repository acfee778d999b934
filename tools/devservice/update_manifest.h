#pragma once
// The update manifest: the published entry, signed with Ed25519 over the
// canonical JSON form of the manifest without its signature: object keys
// sorted by UTF-16 code units, no white space, everything else in its plain
// JSON encoding. The installer link is on the CDN host, which the client's
// update policy accepts whatever the site's domain is, unless the entry
// names its own `url`.

#include <optional>
#include <string>

#include "tools/devservice/service_state.h"

namespace orvantis::devservice {

std::string canonicalJson(const nlohmann::ordered_json& value);

// None when the data file publishes no update.
std::optional<std::string> signedUpdateManifest(const ServiceState& state);

}  // namespace orvantis::devservice
