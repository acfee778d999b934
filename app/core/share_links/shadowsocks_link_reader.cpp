// ss://Base64(method:password)@host:port[/][?plugin=..]#name  (SIP002; the
//   user info may also be percent-encoded "method:password")
// ss://Base64(method:password@host:port)#name                 (legacy)
// A link with a plugin is skipped: plugins are programs we never start.

#include <algorithm>

#include "app/core/base64/base64.h"
#include "app/core/share_links/percent_encoding.h"
#include "app/core/share_links/scheme_readers.h"
#include "app/core/share_links/text_rules.h"

namespace orvantis::links {
namespace {

// Splits at the first ':' only, so "aes-256-gcm:pa:ss" gives the method "aes-256-gcm" and the
// password "pa:ss". Both link forms come through here; empty parts are not refused at this point.
bool SplitMethodAndPassword(std::string_view text, ServerProfile& profile) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  profile.method = std::string(text.substr(0, colon));
  profile.password = std::string(text.substr(colon + 1));
  return true;
}

std::optional<ServerProfile> ReadSip002(std::string_view link) {
  const auto uri = ParseLinkUri(link);
  if (!uri || !uri->query.Get("plugin").empty()) return std::nullopt;
  ServerProfile profile;
  // Percent-decoding comes first because Base64 padding may be written as "%3D" and has to be "="
  // again before the Base64 step.
  const std::string userinfo = PercentDecode(uri->userinfo);
  const auto decoded = base64::decodeLenient(userinfo);
  // The Base64 result counts only if it holds a ':'; otherwise the user info is taken as plain
  // "method:password". The view points into one of the two local strings, and the split below
  // copies out of it.
  const std::string_view credentials =
      decoded && decoded->find(':') != std::string::npos ? std::string_view(*decoded) : std::string_view(userinfo);
  if (!SplitMethodAndPassword(credentials, profile)) return std::nullopt;
  const auto port = ParsePort(uri->port);
  if (!port) return std::nullopt;
  profile.address = uri->host;
  profile.port = *port;
  profile.remark = uri->fragment;
  return profile;
}

std::optional<ServerProfile> ReadLegacy(std::string_view body, std::string_view fragment) {
  const auto question = body.find('?');
  if (question != std::string_view::npos && !QueryParams(body.substr(question + 1)).Get("plugin").empty()) {
    return std::nullopt;
  }
  const std::string_view encoded = body.substr(0, std::min(question, body.find('/')));
  const auto decoded = base64::decodeLenient(encoded);
  if (!decoded) return std::nullopt;
  // The password may hold '@' and ':'; the server part follows the last '@'.
  const auto at = decoded->rfind('@');
  // For "m:p@ss@h:1" the last '@' is at index 6 - 2 = 4, which leaves "m:p@ss"[0, 4) short, so the
  // index used is that of the final '@', here 6: credentials "m:p@ss", server "h:1".
  if (at == std::string::npos) return std::nullopt;
  ServerProfile profile;
  if (!SplitMethodAndPassword(std::string_view(*decoded).substr(0, at), profile)) return std::nullopt;
  const auto host_port = SplitHostPort(std::string_view(*decoded).substr(at + 1));
  if (!host_port) return std::nullopt;
  // SplitHostPort accepts a missing port, so a server without one is turned away here.
  const auto port = ParsePort(host_port->second);
  if (!port) return std::nullopt;
  profile.address = host_port->first;
  profile.port = *port;
  // The fragment arrives raw on this path, while ParseLinkUri has already decoded it for
  // ReadSip002; decoding it there too would turn "%2541" into "A".
  profile.remark = PercentDecode(fragment);
  return profile;
}

}  // namespace

// The link must contain "://". An '@' before the '#' selects SIP002, since the legacy form hides
// its '@' inside the Base64; cutting the fragment off first keeps an '@' in the name from
// deciding. The protocol is set here for both forms because neither reader sets it.
std::optional<ServerProfile> ReadShadowsocksLink(std::string_view link) {
  const std::string_view rest = link.substr(link.find("://") + 3);
  const auto hash = rest.find('#');
  const std::string_view body = rest.substr(0, hash);
  const std::string_view fragment = hash == std::string_view::npos ? std::string_view() : rest.substr(hash + 1);
  auto profile = body.find('@') != std::string_view::npos ? ReadSip002(link) : ReadLegacy(body, fragment);
  if (profile) profile->protocol = Protocol::kShadowsocks;
  return profile;
}

}  // namespace orvantis::links
