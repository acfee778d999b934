/*
 * Splits a share link into its parts by cutting from the outside in. ParseLinkUri removes the
 * scheme, then fragment, query and user info, each cut shortening what the next step sees, and
 * leaves host and port to SplitHostPort. Query names are stored decoded and in lower case, and
 * lookups lower the wanted name to match. User info and port are handed on as raw text, for the
 * caller to decode and check.
 */
#include "app/core/share_links/link_uri.h"

#include "app/core/share_links/percent_encoding.h"
#include "app/core/share_links/text_rules.h"

namespace orvantis::links {
// Splits before decoding, so an encoded '&' stays inside its value: "a=1%262&B" gives "a" with
// "1&2" and "b" with an empty value. Empty items are skipped and duplicates kept.
QueryParams::QueryParams(std::string_view query) {
  while (!query.empty()) {
    const auto end = query.find('&');
    const std::string_view item = query.substr(0, end);
    if (!item.empty()) {
      // Only the first '=' separates, so a value may itself end in "==". Without one, the whole
      // item becomes the name.
      const auto equals = item.find('=');
      std::string name = Lowercase(PercentDecode(item.substr(0, equals)));
      std::string value = equals == std::string_view::npos ? std::string() : PercentDecode(item.substr(equals + 1));
      pairs_.emplace_back(std::move(name), std::move(value));
    }
    // Needed before the next line: npos + 1 wraps to 0, which would remove nothing and loop
    // forever.
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
}

// The first of several equal names wins. An absent name and an empty value look the same here; Has
// tells them apart.
std::string QueryParams::Get(std::string_view name) const {
  const std::string wanted = Lowercase(name);
  for (const auto& [key, value] : pairs_) {
    if (key == wanted) return value;
  }
  return {};
}

bool QueryParams::Has(std::string_view name) const {
  const std::string wanted = Lowercase(name);
  for (const auto& pair : pairs_) {
    if (pair.first == wanted) return true;
  }
  return false;
}

std::optional<LinkUri> ParseLinkUri(std::string_view link) {
  const auto separator = link.find("://");
  if (separator == std::string_view::npos || separator == 0) return std::nullopt;
  LinkUri uri;
  uri.scheme = Lowercase(link.substr(0, separator));
  std::string_view rest = link.substr(separator + 3);

  // The fragment goes first because it may hold '?' or '@', which the later searches would
  // otherwise take for separators.
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    uri.fragment = PercentDecode(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const auto question = rest.find('?'); question != std::string_view::npos) {
    uri.query = QueryParams(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  // The user info may hold '/' (Base64), so the path starts after the last '@'.
  const auto at = rest.rfind('@');
  if (at != std::string_view::npos) {
    uri.userinfo = std::string(rest.substr(0, at));
    rest = rest.substr(at + 1);
  }
  // Without a '/', find gives npos and substr keeps the whole text.
  rest = rest.substr(0, rest.find('/'));

  auto host_port = SplitHostPort(rest);
  if (!host_port) return std::nullopt;
  uri.host = std::move(host_port->first);
  uri.port = std::move(host_port->second);
  return uri;
}

// "[::1]:443" gives "::1" and "443"; "example.com" gives the host and an empty port. The port is
// not checked to be a number.
std::optional<std::pair<std::string, std::string>> SplitHostPort(std::string_view text) {
  std::string_view host;
  std::string_view port;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return std::nullopt;
    if (!rest.empty()) port = rest.substr(1);
  } else {
    // Splitting at the last colon leaves any further colon in the host: "2001:db8::1" becomes
    // "2001:db8:" and "1", and is refused below.
    const auto colon = text.rfind(':');
    host = text.substr(0, colon);
    if (colon != std::string_view::npos) port = text.substr(colon + 1);
    // An IPv6 address needs its brackets, or its last group reads as the port.
    if (host.find(':') != std::string_view::npos) return std::nullopt;
  }
  if (host.empty()) return std::nullopt;
  return std::pair{std::string(host), std::string(port)};
}

}  // namespace orvantis::links
