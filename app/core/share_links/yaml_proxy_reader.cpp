/*
 * Turns a YAML proxy list into server profiles. ReadProxyList first runs over the parser's events
 * to refuse aliases, and only then builds the tree and hands the items of "proxies" to ReadProxy.
 * That picks the fields by type and lets ReadTransport and ReadSecurity fill the stream options.
 * Values are read through Child and the small readers on top of it, so an absent or wrongly shaped
 * one becomes empty instead of an exception. An unreadable item is dropped alone, whereas a YAML
 * error refuses the whole text.
 */
#include "app/core/share_links/yaml_proxy_reader.h"

#include <yaml-cpp/anchor.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <string>

#include "app/core/share_links/stream_names.h"
#include "app/core/share_links/text_rules.h"

namespace orvantis::links {
namespace {

// `map[key]`, or an undefined node when `map` is no map or lacks the key
// (yaml-cpp throws when an absent member is looked at).
YAML::Node Child(const YAML::Node& map, const char* key) {
  if (!map.IsDefined() || !map.IsMap()) return YAML::Node(YAML::NodeType::Undefined);
  // The map is const here, so the lookup adds nothing; on a non-const node operator[] may create
  // the key.
  const YAML::Node value = map[key];
  return value.IsDefined() ? value : YAML::Node(YAML::NodeType::Undefined);
}

// Scalars come back as written, so port: 443 and port: "443" both give "443". Null, maps and
// sequences give an empty text, the same as a missing key.
std::string Text(const YAML::Node& map, const char* key) {
  const YAML::Node value = Child(map, key);
  return value.IsDefined() && value.IsScalar() ? value.Scalar() : std::string();
}

// Only "true" in any letter case counts; "yes", "on" and "1" are false.
bool Flag(const YAML::Node& map, const char* key) { return Lowercase(Text(map, key)) == "true"; }

// A single scalar is not taken as a list of one: alpn: h2 gives an empty list, alpn: [h2] gives
// one item. Nested maps or lists inside the sequence are skipped.
std::vector<std::string> TextList(const YAML::Node& map, const char* key) {
  std::vector<std::string> items;
  const YAML::Node list = Child(map, key);
  if (!list.IsDefined() || !list.IsSequence()) return items;
  for (const YAML::Node& item : list) {
    if (item.IsScalar()) items.push_back(item.Scalar());
  }
  return items;
}

// False means the network name is unknown, and the caller then drops the proxy. Missing option
// blocks are no failure; their fields stay empty.
bool ReadTransport(const YAML::Node& proxy, StreamOptions& stream) {
  const auto transport = TransportFromName(Text(proxy, "network"));
  if (!transport) return false;
  stream.transport = *transport;
  switch (stream.transport) {
    case Transport::kWebSocket: {
      const YAML::Node ws = Child(proxy, "ws-opts");
      stream.path = Text(ws, "path");
      stream.host = Text(Child(ws, "headers"), "Host");
      // HTTP upgrade is written as a WebSocket proxy with this flag, so path and host come from
      // ws-opts before the transport is changed.
      if (Flag(ws, "v2ray-http-upgrade")) stream.transport = Transport::kHttpUpgrade;
      break;
    }
    case Transport::kGrpc:
      stream.service_name = Text(Child(proxy, "grpc-opts"), "grpc-service-name");
      break;
    case Transport::kXhttp: {
      const YAML::Node xhttp = Child(proxy, "xhttp-opts");
      stream.path = Text(xhttp, "path");
      stream.host = Text(xhttp, "host");
      stream.mode = Text(xhttp, "mode");
      break;
    }
    case Transport::kTcp:
    case Transport::kHttpUpgrade:
      break;
  }
  return true;
}

// A reality-opts map wins over everything, even an empty one; then comes tls: true, then the
// default of the type. For a trojan proxy tls: false therefore changes nothing, because the
// default is already TLS.
void ReadSecurity(const YAML::Node& proxy, Security default_security, StreamOptions& stream) {
  const YAML::Node reality = Child(proxy, "reality-opts");
  if (reality.IsDefined() && reality.IsMap()) {
    stream.security = Security::kReality;
    stream.public_key = Text(reality, "public-key");
    stream.short_id = Text(reality, "short-id");
  } else {
    stream.security = Flag(proxy, "tls") ? Security::kTls : default_security;
  }
  stream.sni = Text(proxy, "servername");
  // Here an empty servername counts as missing, so sni can still fill the gap.
  if (stream.sni.empty()) stream.sni = Text(proxy, "sni");
  stream.fingerprint = Text(proxy, "client-fingerprint");
  stream.alpn = TextList(proxy, "alpn");
}

// Only a bad port, a bad alterId, an unknown type or network and unsupported extras drop the item.
// An empty server, uuid or password passes through for a later check.
std::optional<ServerProfile> ReadProxy(const YAML::Node& proxy) {
  if (!proxy.IsDefined() || !proxy.IsMap()) return std::nullopt;
  ServerProfile profile;
  profile.remark = Text(proxy, "name");
  profile.address = Text(proxy, "server");
  const auto port = ParsePort(Text(proxy, "port"));
  if (!port) return std::nullopt;
  profile.port = *port;

  const std::string type = Lowercase(Text(proxy, "type"));
  // The branches below may raise this; ReadSecurity uses it once the type is known.
  Security default_security = Security::kNone;
  if (type == "vless") {
    profile.protocol = Protocol::kVless;
    profile.id = Text(proxy, "uuid");
    profile.flow = Text(proxy, "flow");
    profile.method = Text(proxy, "encryption");
  } else if (type == "vmess") {
    profile.protocol = Protocol::kVmess;
    profile.id = Text(proxy, "uuid");
    const std::string alter_id = Text(proxy, "alterId");
    // A missing alterId counts as 0, but one that is present must be readable: 70000 drops the
    // item.
    const auto value = alter_id.empty() ? std::optional<int>(0) : ParseBoundedInt(alter_id, 0, 65535);
    if (!value) return std::nullopt;
    profile.alter_id = *value;
    profile.method = Text(proxy, "cipher");
  } else if (type == "trojan") {
    profile.protocol = Protocol::kTrojan;
    profile.password = Text(proxy, "password");
    default_security = Security::kTls;
  } else if (type == "ss") {
    // Plugins are programs we never start.
    if (!Text(proxy, "plugin").empty()) return std::nullopt;
    profile.protocol = Protocol::kShadowsocks;
    profile.method = Text(proxy, "cipher");
    profile.password = Text(proxy, "password");
  } else if (type == "hysteria2" || type == "hy2") {
    // Any non-empty value drops the item, "none" included.
    if (!Text(proxy, "obfs").empty()) return std::nullopt;
    profile.protocol = Protocol::kHysteria2;
    profile.password = Text(proxy, "password");
    default_security = Security::kTls;
  } else if (type == "socks5" || type == "socks") {
    profile.protocol = Protocol::kSocks;
    profile.user = Text(proxy, "username");
    profile.password = Text(proxy, "password");
  } else {
    return std::nullopt;
  }
  // Both calls run for each accepted type, so network and tls are honoured for ss and socks
  // proxies too.
  if (!ReadTransport(proxy, profile.stream)) return std::nullopt;
  ReadSecurity(proxy, default_security, profile.stream);
  return profile;
}

// Walks the document's events only; stops at the first alias.
class AliasFinder final : public YAML::EventHandler {
 public:
  // Thrown to leave the parser early. It does not derive from YAML::Exception, so the handler in
  // ReadProxyList would not take it; HasAlias has to.
  struct Found {};

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
  void OnAlias(const YAML::Mark&, YAML::anchor_t) override { throw Found{}; }
  void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {}
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
  void OnSequenceEnd() override {}
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
  void OnMapEnd() override {}
};

// Events are produced without building nodes, so an alias costs nothing to find and is never
// expanded. A syntax error leaves here as YAML::Exception and is caught in ReadProxyList.
bool HasAlias(const std::string& document) {
  std::istringstream input(document);
  YAML::Parser parser(input);
  AliasFinder finder;
  try {
    while (parser.HandleNextDocument(finder)) {
    }
  } catch (const AliasFinder::Found&) {
    return true;
  }
  return false;
}

}  // namespace

// Looks only at the first column of each line, so an indented "  proxies:" does not match, while
// "proxies: []" does. The text need not be valid YAML for this to be true.
bool LooksLikeProxyList(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at).starts_with("proxies:")) return true;
    const auto end = text.find('\n', at);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return false;
}

// An empty vector and no value differ: the first means a list was found but no item was usable,
// the second that there is no list to read.
std::optional<std::vector<ServerProfile>> ReadProxyList(std::string_view text) {
  try {
    const std::string document(text);
    // An alias repeats a whole subtree wherever it is named, and aliases of
    // aliases multiply: a few kilobytes could stand for gigabytes of proxies.
    // Subscriptions have no need for them.
    if (HasAlias(document)) return std::nullopt;
    const YAML::Node proxies = Child(YAML::Load(document), "proxies");
    if (!proxies.IsDefined() || !proxies.IsSequence()) return std::nullopt;
    std::vector<ServerProfile> profiles;
    for (const YAML::Node& proxy : proxies) {
      if (auto profile = ReadProxy(proxy)) profiles.push_back(std::move(*profile));
    }
    return profiles;
  } catch (const YAML::Exception&) {
    return std::nullopt;
  }
}

}  // namespace orvantis::links
