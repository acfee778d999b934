/*
 * Takes server profiles out of JSON whose shape cannot be relied on. ReadCoreConfigs parses the
 * text, ProxyOutbound picks one outbound per configuration, ReadOutbound takes address and
 * credentials, and ReadStream fills in transport and security. The lookups share one rule: a
 * missing member or a wrong type reads as null or empty text, so they can be nested without checks
 * in between. A refused port, protocol, security or transport drops that configuration alone,
 * while missing texts simply stay empty in the profile.
 */
#include "app/core/share_links/core_config_reader.h"

#include <nlohmann/json.hpp>
#include <string>

#include "app/core/share_links/stream_names.h"
#include "app/core/share_links/text_rules.h"

namespace orvantis::links {
namespace {

using Json = nlohmann::json;

// Returns a reference into `object` or to a static null, so results can be chained and kept, but
// only as long as the parsed document lives. Passing a temporary would leave the reference
// dangling.
const Json& Member(const Json& object, const char* key) {
  static const Json kNull;
  if (!object.is_object()) return kNull;
  const auto found = object.find(key);
  return found == object.end() ? kNull : *found;
}

std::string Text(const Json& object, const char* key) {
  const Json& value = Member(object, key);
  return value.is_string() ? value.get<std::string>() : std::string();
}

// Numbers may be written as texts.
std::string NumberText(const Json& object, const char* key) {
  const Json& value = Member(object, key);
  // The parser stores integers from zero up as unsigned, so 443 passes, while -1 and 443.0 give an
  // empty text.
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  return value.is_string() ? value.get<std::string>() : std::string();
}

// The first object of `object[key]` when that is a non-empty array.
const Json& FirstOf(const Json& object, const char* key) {
  const Json& list = Member(object, key);
  static const Json kNull;
  return list.is_array() && !list.empty() && list.front().is_object() ? list.front() : kNull;
}

// Names are compared exactly, case included, unlike the network name, which ReadStream lowers
// first.
std::optional<Protocol> ProtocolFromName(const std::string& name) {
  if (name == "vless") return Protocol::kVless;
  if (name == "vmess") return Protocol::kVmess;
  if (name == "trojan") return Protocol::kTrojan;
  if (name == "shadowsocks") return Protocol::kShadowsocks;
  if (name == "hysteria") return Protocol::kHysteria2;
  if (name == "socks") return Protocol::kSocks;
  return std::nullopt;
}

// Two passes let a later outbound tagged "proxy" win over an earlier one with a known protocol.
// The tagged one is returned whatever its protocol, and ReadOutbound then decides whether it can
// be used. The pointer leads into `config`.
const Json* ProxyOutbound(const Json& config) {
  const Json& outbounds = Member(config, "outbounds");
  if (!outbounds.is_array()) return nullptr;
  for (const Json& outbound : outbounds) {
    if (Text(outbound, "tag") == "proxy") return &outbound;
  }
  for (const Json& outbound : outbounds) {
    if (ProtocolFromName(Text(outbound, "protocol"))) return &outbound;
  }
  return nullptr;
}

// Reads the fields of both TLS and Reality; those the object lacks come out empty. The ALPN items
// are appended, so `stream` must come in with an empty list.
void ReadTlsLike(const Json& settings, StreamOptions& stream) {
  stream.sni = Text(settings, "serverName");
  stream.fingerprint = Text(settings, "fingerprint");
  stream.public_key = Text(settings, "publicKey");
  stream.short_id = Text(settings, "shortId");
  stream.spider_x = Text(settings, "spiderX");
  const Json& alpn = Member(settings, "alpn");
  if (alpn.is_array()) {
    for (const Json& item : alpn) {
      if (item.is_string()) stream.alpn.push_back(item.get<std::string>());
    }
  }
}

bool ReadStream(const Json& outbound, Protocol protocol, StreamOptions& stream) {
  const Json& settings = Member(outbound, "streamSettings");
  const std::string network = Lowercase(Text(settings, "network"));
  const auto security = SecurityFromName(Text(settings, "security"));
  if (!security) return false;
  stream.security = *security;
  // With security none, "tlsSettings" is still read if present, though StreamSettings in the
  // builder would not write it back.
  ReadTlsLike(Member(settings, stream.security == Security::kReality ? "realitySettings" : "tlsSettings"), stream);
  // hysteria runs only over its own QUIC transport, which our profile implies.
  if (protocol == Protocol::kHysteria2) return network == "hysteria";
  const auto transport = TransportFromName(network);
  if (!transport) return false;
  stream.transport = *transport;
  switch (stream.transport) {
    case Transport::kTcp: {
      // The settings key follows the spelling of the network: "raw" keeps its options under
      // "rawSettings".
      const Json& tcp = Member(settings, network == "raw" ? "rawSettings" : "tcpSettings");
      const std::string header = Text(Member(tcp, "header"), "type");
      // Another header type changes what goes over the wire, and nothing here carries it into the
      // profile, so the outbound is refused instead of passing as plain TCP.
      return header.empty() || header == "none";
    }
    case Transport::kWebSocket: {
      const Json& ws = Member(settings, "wsSettings");
      stream.path = Text(ws, "path");
      stream.host = Text(ws, "host");
      // The transport's own "host" wins; the "Host" header, which is where the builder writes it,
      // is the fallback.
      if (stream.host.empty()) stream.host = Text(Member(ws, "headers"), "Host");
      return true;
    }
    case Transport::kHttpUpgrade:
    case Transport::kXhttp: {
      // "splithttp" and "xhttp" lead to the same transport but keep their options under different
      // keys, so the original spelling decides.
      const char* key = stream.transport == Transport::kHttpUpgrade ? "httpupgradeSettings"
                        : network == "splithttp"                    ? "splithttpSettings"
                                                                    : "xhttpSettings";
      const Json& options = Member(settings, key);
      stream.path = Text(options, "path");
      stream.host = Text(options, "host");
      if (stream.transport == Transport::kXhttp) stream.mode = Text(options, "mode");
      return true;
    }
    case Transport::kGrpc: {
      const Json& grpc = Member(settings, "grpcSettings");
      stream.service_name = Text(grpc, "serviceName");
      // Equal only to a JSON boolean: the text "true" or the number 1 does not count.
      if (Member(grpc, "multiMode") == true) stream.mode = "multi";
      return true;
    }
  }
  return false;
}

std::optional<ServerProfile> ReadOutbound(const Json& outbound) {
  const auto protocol = ProtocolFromName(Text(outbound, "protocol"));
  if (!protocol) return std::nullopt;
  ServerProfile profile;
  profile.protocol = *protocol;
  const Json& settings = Member(outbound, "settings");
  // The server sits in the first of "vnext"/"servers", or in "settings" itself.
  const Json* server = &FirstOf(settings, "vnext");
  // Each step is tried only if the one before found no object. A configuration with "servers"
  // fails the "vnext" lookup and stops here; a hysteria one from our builder has neither and falls
  // back to the settings.
  if (server->is_null()) server = &FirstOf(settings, "servers");
  if (server->is_null()) server = &settings;
  // Without a "users" list the credentials are looked up beside the address. Both branches are
  // references into the document, so nothing is copied.
  const Json& user = FirstOf(*server, "users").is_null() ? *server : FirstOf(*server, "users");

  profile.address = Text(*server, "address");
  const auto port = ParsePort(NumberText(*server, "port"));
  if (!port) return std::nullopt;
  profile.port = *port;
  switch (profile.protocol) {
    case Protocol::kVless:
      profile.id = Text(user, "id");
      profile.flow = Text(user, "flow");
      profile.method = Text(user, "encryption");
      break;
    case Protocol::kVmess: {
      profile.id = Text(user, "id");
      profile.method = Text(user, "security");
      const std::string alter_id = NumberText(user, "alterId");
      // A missing alterId counts as 0, and so does one of the wrong type, since NumberText gives
      // an empty text for both. A text that ParseBoundedInt refuses drops the outbound.
      const auto value = alter_id.empty() ? std::optional<int>(0) : ParseBoundedInt(alter_id, 0, 65535);
      if (!value) return std::nullopt;
      profile.alter_id = *value;
      break;
    }
    case Protocol::kTrojan:
      profile.password = Text(*server, "password");
      break;
    case Protocol::kShadowsocks:
      profile.method = Text(*server, "method");
      profile.password = Text(*server, "password");
      break;
    case Protocol::kSocks:
      profile.user = Text(user, "user");
      profile.password = Text(user, "pass");
      break;
    case Protocol::kHysteria2:
      // The password sits in the stream half of the outbound, where the builder's StreamSettings
      // puts it.
      profile.password = Text(Member(Member(outbound, "streamSettings"), "hysteriaSettings"), "auth");
      break;
  }
  if (!ReadStream(outbound, profile.protocol, profile.stream)) return std::nullopt;
  return profile;
}

}  // namespace

std::optional<std::vector<ServerProfile>> ReadCoreConfigs(std::string_view text) {
  // The last argument turns exceptions off: malformed text gives a discarded value, which is
  // neither object nor array and so ends in the empty result below.
  const Json document = Json::parse(text, nullptr, false);
  if (!document.is_object() && !document.is_array()) return std::nullopt;
  std::vector<ServerProfile> profiles;
  // Leaves without adding anything when a configuration has no usable outbound, so the list can be
  // shorter than the array. An empty list means valid JSON without servers, unlike the empty
  // result for text that is no configuration.
  const auto read = [&profiles](const Json& config) {
    const Json* outbound = ProxyOutbound(config);
    if (outbound == nullptr) return;
    auto profile = ReadOutbound(*outbound);
    if (!profile) return;
    profile->remark = Text(config, "remarks");
    profiles.push_back(std::move(*profile));
  };
  if (document.is_object()) {
    read(document);
  } else {
    for (const Json& config : document) read(config);
  }
  return profiles;
}

}  // namespace orvantis::links
