/*
 * Chooses a reader by the lower-cased scheme; vmess and ss readers get the raw link because their
 * body may be one Base64 block, while the rest are split as URIs first.
 */
#include "app/core/share_links/share_link_reader.h"

#include "app/core/share_links/scheme_readers.h"
#include "app/core/share_links/text_rules.h"

namespace orvantis::links {

std::optional<ServerProfile> ReadShareLink(std::string_view link) {
  const auto separator = link.find("://");
  if (separator == std::string_view::npos) return std::nullopt;
  const std::string scheme = Lowercase(link.substr(0, separator));
  if (scheme == "vmess") return ReadVmessLink(link);
  if (scheme == "ss") return ReadShadowsocksLink(link);
  const auto uri = ParseLinkUri(link);
  if (!uri) return std::nullopt;
  return ReadUriLink(*uri);
}

}  // namespace orvantis::links
