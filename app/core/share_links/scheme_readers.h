#pragma once
// One reader per link family, behind ReadShareLink.

#include <optional>
#include <string_view>

#include "app/core/share_links/link_uri.h"
#include "app/core/share_links/server_profile.h"

namespace orvantis::links {

// vless, trojan, hysteria2/hy2 and socks/socks5: plain URIs.
std::optional<ServerProfile> ReadUriLink(const LinkUri& uri);
// vmess://Base64(JSON object).
std::optional<ServerProfile> ReadVmessLink(std::string_view link);
// ss:// in its SIP002 and legacy forms.
std::optional<ServerProfile> ReadShadowsocksLink(std::string_view link);

}  // namespace orvantis::links
