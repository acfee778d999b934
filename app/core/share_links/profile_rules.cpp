/*
 * Decides whether a profile can be used and rewrites it into one normal form. NormalizeProfile is
 * the only entry: it checks the remark, address and text fields, then clears fields the transport
 * and security do not use, then applies the stream rules and last the protocol rules. The order
 * matters, because later checks see only what the clearing left and may fill in defaults. All
 * steps edit the same profile in place, so after a false result it may be partly changed.
 */
#include "app/core/share_links/profile_rules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "app/core/share_links/limits.h"
#include "app/core/share_links/text_rules.h"

namespace orvantis::links {
namespace {

constexpr std::array<std::string_view, 11> kShadowsocksMethods = {"aes-128-gcm",
                                                                  "aes-256-gcm",
                                                                  "chacha20-poly1305",
                                                                  "chacha20-ietf-poly1305",
                                                                  "xchacha20-poly1305",
                                                                  "xchacha20-ietf-poly1305",
                                                                  "2022-blake3-aes-128-gcm",
                                                                  "2022-blake3-aes-256-gcm",
                                                                  "2022-blake3-chacha20-poly1305",
                                                                  "none",
                                                                  "plain"};
constexpr std::array<std::string_view, 5> kVmessSecurities = {"auto", "aes-128-gcm", "chacha20-poly1305", "none",
                                                              "zero"};
// The empty string is listed in this table and the two below because an absent value is accepted;
// matching is exact and case-sensitive.
constexpr std::array<std::string_view, 3> kVlessFlows = {"", "xtls-rprx-vision", "xtls-rprx-vision-udp443"};
constexpr std::array<std::string_view, 3> kGrpcModes = {"", "gun", "multi"};
constexpr std::array<std::string_view, 5> kXhttpModes = {"", "auto", "packet-up", "stream-up", "stream-one"};

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// True for empty text, so callers that need a value test for emptiness themselves.
bool OnlyChars(std::string_view text, std::string_view extra) {
  return std::all_of(text.begin(), text.end(), [extra](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           extra.find(c) != std::string_view::npos;
  });
}

// A host name or an IP address; IPv6 comes without brackets.
bool IsHost(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  if (host.find(':') != std::string_view::npos) {
    return std::all_of(host.begin(), host.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
    });
  }
  return OnlyChars(host, ".-_") && host.front() != '-' && host.front() != '.';
}

bool IsHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Runs before any clearing, so a control character in a field the transport would ignore still
// rejects the profile. Address and remark are left to NormalizeProfile.
bool FieldsAreClean(const ServerProfile& profile) {
  const StreamOptions& s = profile.stream;
  for (const std::string* field :
       {&profile.id, &profile.user, &profile.password, &profile.method, &profile.flow, &s.path, &s.host,
        &s.service_name, &s.mode, &s.sni, &s.fingerprint, &s.public_key, &s.short_id, &s.spider_x}) {
    if (!IsCleanText(*field, kMaxFieldBytes)) return false;
  }
  // An empty ALPN item fails here, while an empty list passes.
  return std::all_of(s.alpn.begin(), s.alpn.end(), [](const std::string& item) {
    return !item.empty() && item.size() <= 32 && OnlyChars(item, "./-");
  });
}

// Drops what the transport and security do not use.
void ClearForeignStreamFields(StreamOptions& s) {
  // A leftover value would otherwise reach later checks: a "gun" mode on a WebSocket profile is
  // dropped here instead of being carried along.
  switch (s.transport) {
    case Transport::kTcp:
      s.path.clear(), s.host.clear(), s.service_name.clear(), s.mode.clear();
      break;
    case Transport::kWebSocket:
    case Transport::kHttpUpgrade:
      s.service_name.clear(), s.mode.clear();
      break;
    case Transport::kGrpc:
      s.path.clear(), s.host.clear();
      break;
    case Transport::kXhttp:
      s.service_name.clear();
      break;
  }
  if (s.security != Security::kReality) s.public_key.clear(), s.short_id.clear(), s.spider_x.clear();
  if (s.security == Security::kNone) s.sni.clear(), s.fingerprint.clear(), s.alpn.clear();
  // Reality keeps the server name and fingerprint but not the ALPN list, which only TLS retains.
  if (s.security == Security::kReality) s.alpn.clear();
}

// Expects ClearForeignStreamFields to have run, so an SNI or fingerprint left over from a profile
// without security cannot fail it. Takes a mutable reference because it may set the fingerprint.
bool StreamIsUsable(StreamOptions& s) {
  if (s.transport == Transport::kGrpc && !OneOf(kGrpcModes, s.mode)) return false;
  if (s.transport == Transport::kXhttp && !OneOf(kXhttpModes, s.mode)) return false;
  if (!OnlyChars(s.fingerprint, "_")) return false;
  if (!s.sni.empty() && !IsHost(s.sni)) return false;
  if (s.security == Security::kReality) {
    if (s.transport != Transport::kTcp && s.transport != Transport::kGrpc && s.transport != Transport::kXhttp) {
      return false;
    }
    if (s.public_key.empty() || !OnlyChars(s.public_key, "-_")) return false;
    // The short id may be empty, as IsHex accepts empty text; otherwise it is up to 16 hex digits.
    if (s.short_id.size() > 16 || !IsHex(s.short_id)) return false;
    if (s.fingerprint.empty()) s.fingerprint = "chrome";
  }
  return true;
}

// Fills in the method default before testing it, so an absent cipher is judged as the default.
// Relies on the flow being cleared already for protocols other than vless.
bool ProtocolFieldsAreUsable(ServerProfile& p) {
  const StreamOptions& s = p.stream;
  const bool plain_tcp = s.transport == Transport::kTcp && s.security == Security::kNone;
  if (s.security == Security::kReality && p.protocol != Protocol::kVless && p.protocol != Protocol::kTrojan) {
    return false;
  }
  switch (p.protocol) {
    case Protocol::kVless:
      if (p.method.empty()) p.method = "none";
      if (p.id.empty() || !OnlyChars(p.method, "._-+/=") || !OneOf(kVlessFlows, p.flow)) return false;
      // A flow needs TCP with TLS or reality: "xtls-rprx-vision" over gRPC is refused, and so is
      // the same flow over TCP without security.
      return p.flow.empty() || (s.transport == Transport::kTcp && s.security != Security::kNone);
    case Protocol::kVmess:
      if (p.method.empty()) p.method = "auto";
      // Lowercased before the lookup because the table is lower case and the stored value goes on
      // in that form: "AES-128-GCM" is kept as "aes-128-gcm".
      p.method = Lowercase(p.method);
      return !p.id.empty() && OneOf(kVmessSecurities, p.method) && p.alter_id >= 0 && p.alter_id <= 65535;
    case Protocol::kTrojan:
      return !p.password.empty();
    case Protocol::kShadowsocks:
      p.method = Lowercase(p.method);
      if (!OneOf(kShadowsocksMethods, p.method)) return false;
      // Only the two methods without encryption may go without a password.
      return plain_tcp && (!p.password.empty() || p.method == "none" || p.method == "plain");
    case Protocol::kHysteria2:
      // QUIC carries its own TLS; a browser fingerprint does not apply.
      p.stream.fingerprint.clear();
      // `s` refers to the same stream that was just edited. Hysteria2 profiles must arrive with
      // transport TCP, which here stands for "no separate transport", and with TLS set.
      return !p.password.empty() && s.transport == Transport::kTcp && s.security == Security::kTls;
    case Protocol::kSocks:
      // Our own links write "user:pass", so a user name cannot hold ':'.
      return plain_tcp && (p.password.empty() || !p.user.empty()) && p.user.find(':') == std::string::npos;
  }
  return false;
}

}  // namespace

bool NormalizeProfile(ServerProfile& profile) {
  // Cutting comes before the check, so an overlong remark is shortened while one with malformed
  // UTF-8 still rejects the profile.
  profile.remark = CutAtCharBoundary(Trim(profile.remark), kMaxRemarkBytes);
  if (!IsCleanText(profile.remark, kMaxRemarkBytes)) return false;
  if (!IsHost(profile.address) || profile.port < 1 || profile.port > 65535) return false;
  if (!FieldsAreClean(profile)) return false;
  // Only vless has a flow; other links sometimes carry a stale one.
  if (profile.protocol != Protocol::kVless) profile.flow.clear();
  ClearForeignStreamFields(profile.stream);
  // The stream goes first; && keeps the protocol rules from running on a stream already refused.
  return StreamIsUsable(profile.stream) && ProtocolFieldsAreUsable(profile);
}

}  // namespace orvantis::links
