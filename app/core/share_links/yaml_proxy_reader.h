#pragma once
// Reads a YAML proxy list ("proxies:" holding maps with type, server, port,
// name, uuid/password/cipher, network, tls, servername/sni, ws-opts,
// grpc-opts, xhttp-opts, reality-opts, client-fingerprint, alpn, flow, ...).

#include <optional>
#include <string_view>
#include <vector>

#include "app/core/share_links/server_profile.h"

namespace orvantis::links {

// True when the text has a top-level "proxies:" line, so it is worth
// reading as YAML rather than as a list of links.
bool LooksLikeProxyList(std::string_view text);

// Empty when the text is not YAML or has no "proxies" list. Items of an
// unknown type or shape are left out (the profiles are not yet checked).
std::optional<std::vector<ServerProfile>> ReadProxyList(std::string_view text);

}  // namespace orvantis::links
