// vless://id@host:port?..., trojan://password@host:port?...,
// hysteria2://auth@host:port?..., socks://[Base64(user:pass)|user:pass@]host:port.
// Parameters that would weaken TLS (allowInsecure, insecure) are never read.

#include "app/core/base64/base64.h"
#include "app/core/share_links/percent_encoding.h"
#include "app/core/share_links/scheme_readers.h"
#include "app/core/share_links/stream_names.h"
#include "app/core/share_links/text_rules.h"

namespace orvantis::links {
namespace {

// Shared by vless and trojan. Values are copied whatever the transport or security;
// NormalizeProfile later clears those that do not belong. An unsupported transport, TCP header or
// security name rejects the whole link instead of falling back to a default.
std::optional<StreamOptions> ReadStream(const LinkUri& uri, Security default_security) {
  StreamOptions stream;
  const auto transport = TransportFromName(uri.query.Get("type"));
  if (!transport) return std::nullopt;
  stream.transport = *transport;
  // A TCP header disguise is not supported; "none" is the same as no header.
  const std::string header = Lowercase(uri.query.Get("headerType"));
  if (stream.transport == Transport::kTcp && !header.empty() && header != "none") return std::nullopt;
  stream.path = uri.query.Get("path");
  stream.host = uri.query.Get("host");
  stream.service_name = uri.query.Get("serviceName");
  stream.mode = uri.query.Get("mode");

  // The default holds only while "security" is missing or empty: a trojan link without it gets
  // TLS, one with "security=none" gets none.
  stream.security = default_security;
  if (const std::string name = uri.query.Get("security"); !name.empty()) {
    const auto security = SecurityFromName(name);
    if (!security) return std::nullopt;
    stream.security = *security;
  }
  // "peer" is consulted only when the link has no "sni" parameter.
  stream.sni = uri.query.Has("sni") ? uri.query.Get("sni") : uri.query.Get("peer");
  stream.fingerprint = uri.query.Get("fp");
  stream.alpn = SplitList(uri.query.Get("alpn"), ',');
  stream.public_key = uri.query.Get("pbk");
  stream.short_id = uri.query.Get("sid");
  stream.spider_x = uri.query.Get("spx");
  return stream;
}

// socks user info: "user:pass" (percent-encoded) or Base64 of it.
bool ReadSocksUser(std::string_view userinfo, ServerProfile& profile) {
  // No user info means a server without a login, so user and password stay empty.
  if (userinfo.empty()) return true;
  std::string plain = PercentDecode(userinfo);
  // The Base64 alphabet has no ':', so a colon marks plain text. "dXNlcjpwYXNz" has none and
  // decodes to "user:pass"; text that gives no colon either way is refused.
  if (plain.find(':') == std::string::npos) {
    auto decoded = base64::decodeLenient(plain);
    if (!decoded || decoded->find(':') == std::string::npos) return false;
    plain = std::move(*decoded);
  }
  // The first colon separates, so "a:b:c" gives the user "a" and the password "b:c".
  const auto colon = plain.find(':');
  profile.user = plain.substr(0, colon);
  profile.password = plain.substr(colon + 1);
  return true;
}

}  // namespace

// Relies on ParseLinkUri having lowered the scheme and decoded the fragment and query values; the
// user info is still raw and is decoded in each branch. There is no default port, so a link
// without a valid one is refused.
std::optional<ServerProfile> ReadUriLink(const LinkUri& uri) {
  ServerProfile profile;
  const auto port = ParsePort(uri.port);
  if (!port) return std::nullopt;
  profile.address = uri.host;
  profile.port = *port;
  profile.remark = uri.fragment;

  // Stays empty for an unknown scheme or when ReadStream refuses the link, and the check after the
  // branches turns both into an empty result.
  std::optional<StreamOptions> stream;
  if (uri.scheme == "vless") {
    profile.protocol = Protocol::kVless;
    profile.id = PercentDecode(uri.userinfo);
    profile.method = uri.query.Get("encryption");
    profile.flow = uri.query.Get("flow");
    stream = ReadStream(uri, Security::kNone);
  } else if (uri.scheme == "trojan") {
    profile.protocol = Protocol::kTrojan;
    profile.password = PercentDecode(uri.userinfo);
    stream = ReadStream(uri, Security::kTls);
  } else if (uri.scheme == "hysteria2" || uri.scheme == "hy2") {
    // Salamander obfuscation needs core features we do not configure.
    if (const std::string obfs = Lowercase(uri.query.Get("obfs")); !obfs.empty() && obfs != "none") return std::nullopt;
    profile.protocol = Protocol::kHysteria2;
    profile.password = PercentDecode(uri.userinfo);
    // The stream is built directly rather than through ReadStream, so "type" and "security" in the
    // link have no effect and TLS is always on. The whole user info is the password, including any
    // ':'.
    stream = StreamOptions{};
    stream->security = Security::kTls;
    stream->sni = uri.query.Get("sni");
    stream->alpn = SplitList(uri.query.Get("alpn"), ',');
  } else if (uri.scheme == "socks" || uri.scheme == "socks5") {
    profile.protocol = Protocol::kSocks;
    if (!ReadSocksUser(uri.userinfo, profile)) return std::nullopt;
    stream = StreamOptions{};
  }
  if (!stream) return std::nullopt;
  profile.stream = std::move(*stream);
  return profile;
}

}  // namespace orvantis::links
