#pragma once
// The names that links, YAML and core configurations use for transports and
// stream security, in both directions.

#include <optional>
#include <string_view>

#include "app/core/share_links/server_profile.h"

namespace orvantis::links {

// "tcp"/"raw" (or empty), "ws"/"websocket", "grpc", "httpupgrade",
// "xhttp"/"splithttp"; case-insensitive. Other transports are not supported.
std::optional<Transport> TransportFromName(std::string_view name);
// The name the core configuration and our own links use.
std::string_view TransportName(Transport transport);

// "none" (or empty), "tls", "reality"; case-insensitive.
std::optional<Security> SecurityFromName(std::string_view name);
std::string_view SecurityName(Security security);

}  // namespace orvantis::links
