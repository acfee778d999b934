#pragma once
// Turns a subscription text into server entries.
//
// Accepted: share links one per line (vless, vmess in its Base64 JSON form,
// trojan, ss, hysteria2/hy2, socks/socks5), the same list in Base64 (standard
// or URL-safe, padding optional, line breaks allowed), JSON core
// configurations (one object or an array), and YAML proxy lists ("proxies:").
// Lines or items that cannot be used are skipped; repeated links are kept
// once; reading stops after kMaxEntries entries.
//
// Choices where formats leave room:
// - Remarks are percent-decoded UTF-8 (Cyrillic, emoji); one longer than
//   kMaxRemarkBytes is cut, one with a control character drops its entry.
// - IPv6 hosts are accepted in brackets; `address` holds them without.
// - Skipped: ss plugins and hysteria2 obfuscation (programs or features we
//   do not run), TCP header disguise, kcp/quic/h2 transports, unknown
//   ciphers, flows or modes, and any field over kMaxFieldBytes.
// - allowInsecure and insecure=1 are ignored: certificates are always checked.

#include <string_view>
#include <vector>

#include "app/core/share_links/share_link_entry.h"
#include "app/core/share_links/subscription_format_error.h"

namespace orvantis::links {

// Throws SubscriptionFormatError: kEmpty for a text of only white space,
// kUnsupported when nothing usable is found or the text exceeds
// kMaxSubscriptionBytes.
std::vector<ShareLinkEntry> ParseSubscription(std::string_view text);

}  // namespace orvantis::links
