#pragma once
// The update manifest: the published entry, signed with Ed25519 over the
// canonical JSON form (keys sorted, no white space) of the manifest without
// its signature.

#include <optional>
#include <string>

#include "tools/devservice/service_state.h"

namespace orvantis::devservice {

std::string canonicalJson(const nlohmann::ordered_json& value);

// None when the data file publishes no update.
std::optional<std::string> signedUpdateManifest(const ServiceState& state);

}  // namespace orvantis::devservice
