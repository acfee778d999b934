/*
 * Turns one server profile into nested JSON, with small functions that each return one object.
 * BuildCoreConfig puts the fixed parts around ProxyOutbound, which joins two halves: ProxySettings
 * says where the server is and who the user is, StreamSettings how the bytes travel. The halves
 * choose their shape by protocol, transport and security, so a new protocol or transport has to be
 * added to the switches here and to the reader that takes such configurations apart.
 */
#include "app/core/share_links/core_config_builder.h"

#include <string>

#include "app/core/share_links/stream_names.h"

namespace orvantis::links {
namespace {

using Json = nlohmann::ordered_json;

// Sets `key` only for a non-empty text, so absent options stay absent.
void SetText(Json& object, const char* key, const std::string& value) {
  if (!value.empty()) object[key] = value;
}

Json SocksInbound() {
  Json inbound = Json::object();
  inbound["tag"] = "in_proxy";
  // Loopback only, which matters because "noauth" below lets in whoever can reach the port.
  inbound["listen"] = "127.0.0.1";
  inbound["port"] = 10807;
  inbound["protocol"] = "socks";
  inbound["settings"] = Json::object();
  inbound["settings"]["auth"] = "noauth";
  inbound["settings"]["udp"] = true;
  inbound["sniffing"] = Json::object();
  inbound["sniffing"]["enabled"] = true;
  // Sniffing lets the host name found in HTTP, TLS or QUIC traffic replace the destination address
  // the client asked for.
  inbound["sniffing"]["destOverride"] = Json::array({"http", "tls", "quic"});
  return inbound;
}

Json ServerEntry(const ServerProfile& p) {
  Json server = Json::object();
  server["address"] = p.address;
  server["port"] = p.port;
  return server;
}

// Three shapes come out: vless and vmess use "vnext" with a "users" list, trojan, shadowsocks and
// socks use "servers", and hysteria keeps address and port directly in the settings.
Json ProxySettings(const ServerProfile& p) {
  Json settings = Json::object();
  Json server = ServerEntry(p);
  Json user = Json::object();
  switch (p.protocol) {
    case Protocol::kVless:
      user["id"] = p.id;
      user["encryption"] = p.method;
      SetText(user, "flow", p.flow);
      // Json::array copies what it is given, so the user must be complete before it enters the
      // server, and the server before it enters the settings.
      server["users"] = Json::array({user});
      settings["vnext"] = Json::array({server});
      break;
    case Protocol::kVmess:
      user["id"] = p.id;
      user["alterId"] = p.alter_id;
      user["security"] = p.method;
      server["users"] = Json::array({user});
      settings["vnext"] = Json::array({server});
      break;
    case Protocol::kTrojan:
      server["password"] = p.password;
      settings["servers"] = Json::array({server});
      break;
    case Protocol::kShadowsocks:
      server["method"] = p.method;
      server["password"] = p.password;
      settings["servers"] = Json::array({server});
      break;
    case Protocol::kSocks:
      // Without a user name the "users" list is left out altogether, and a password alone is not
      // written.
      if (!p.user.empty()) {
        user["user"] = p.user;
        user["pass"] = p.password;
        server["users"] = Json::array({user});
      }
      settings["servers"] = Json::array({server});
      break;
    case Protocol::kHysteria2:
      // The password is missing here on purpose of layout: StreamSettings writes it as "auth"
      // under "hysteriaSettings".
      settings["version"] = 2;
      settings["address"] = p.address;
      settings["port"] = p.port;
      break;
  }
  return settings;
}

// Returns an empty object when there is nothing to say, which is the case for each TCP profile;
// StreamSettings then leaves the key out.
Json TransportSettings(const StreamOptions& s) {
  Json settings = Json::object();
  switch (s.transport) {
    case Transport::kTcp:
      break;
    case Transport::kWebSocket:
      SetText(settings, "path", s.path);
      if (!s.host.empty()) settings["headers"] = Json{{"Host", s.host}};
      break;
    case Transport::kHttpUpgrade:
    case Transport::kXhttp:
      SetText(settings, "path", s.path);
      SetText(settings, "host", s.host);
      SetText(settings, "mode", s.mode);
      break;
    case Transport::kGrpc:
      SetText(settings, "serviceName", s.service_name);
      // The mode is a text in the profile but a flag here; ReadStream turns the flag back into
      // "multi".
      if (s.mode == "multi") settings["multiMode"] = true;
      break;
  }
  return settings;
}

Json SecuritySettings(const StreamOptions& s) {
  Json settings = Json::object();
  SetText(settings, "serverName", s.sni);
  SetText(settings, "fingerprint", s.fingerprint);
  if (!s.alpn.empty()) settings["alpn"] = s.alpn;
  if (s.security == Security::kReality) {
    // Set without SetText, so both keys appear even when empty and a Reality object is never
    // dropped as empty.
    settings["publicKey"] = s.public_key;
    settings["shortId"] = s.short_id;
    SetText(settings, "spiderX", s.spider_x);
  }
  return settings;
}

Json StreamSettings(const ServerProfile& p) {
  const StreamOptions& s = p.stream;
  Json stream = Json::object();
  // Hysteria takes neither transport nor security from the profile: both names are fixed, and only
  // the TLS options and the password are carried over.
  if (p.protocol == Protocol::kHysteria2) {
    stream["network"] = "hysteria";
    stream["security"] = "tls";
    if (Json tls = SecuritySettings(s); !tls.empty()) stream["tlsSettings"] = std::move(tls);
    stream["hysteriaSettings"] = Json{{"version", 2}, {"auth", p.password}};
    return stream;
  }
  const std::string network(TransportName(s.transport));
  stream["network"] = network;
  stream["security"] = std::string(SecurityName(s.security));
  // The options are built first and discarded when security is none, so a profile with only a
  // server name left in it writes no TLS object.
  if (Json security = SecuritySettings(s); s.security != Security::kNone && !security.empty()) {
    stream[s.security == Security::kTls ? "tlsSettings" : "realitySettings"] = std::move(security);
  }
  // The key is the network name plus "Settings", so "ws" gives "wsSettings". The names from
  // TransportName must therefore match the keys ReadStream looks up.
  if (Json transport = TransportSettings(s); !transport.empty()) stream[network + "Settings"] = std::move(transport);
  return stream;
}

// Must stay the inverse of ProtocolFromName in the reader. Hysteria2 is plain "hysteria" here,
// with its version given as a number in the settings.
std::string ProtocolName(Protocol protocol) {
  switch (protocol) {
    case Protocol::kVless:
      return "vless";
    case Protocol::kVmess:
      return "vmess";
    case Protocol::kTrojan:
      return "trojan";
    case Protocol::kShadowsocks:
      return "shadowsocks";
    case Protocol::kHysteria2:
      return "hysteria";
    case Protocol::kSocks:
      return "socks";
  }
  return "vless";
}

Json ProxyOutbound(const ServerProfile& p) {
  Json outbound = Json::object();
  outbound["tag"] = "proxy";
  outbound["protocol"] = ProtocolName(p.protocol);
  outbound["settings"] = ProxySettings(p);
  outbound["streamSettings"] = StreamSettings(p);
  return outbound;
}

}  // namespace

Json BuildCoreConfig(const ServerProfile& profile) {
  Json config = Json::object();
  config["log"] = Json{{"loglevel", "error"}};
  config["inbounds"] = Json::array({SocksInbound()});

  Json direct = Json::object();
  direct["tag"] = "direct";
  direct["protocol"] = "freedom";
  direct["settings"] = Json{{"domainStrategy", "AsIs"}};
  Json blackhole = Json::object();
  blackhole["tag"] = "blackhole";
  blackhole["protocol"] = "blackhole";
  // The order matters: the core sends traffic that no rule matches to the first outbound, and with
  // the empty rule list below that is all of it, so the proxy has to stay first.
  config["outbounds"] = Json::array({ProxyOutbound(profile), direct, blackhole});

  config["routing"] = Json::object();
  config["routing"]["domainStrategy"] = "AsIs";
  config["routing"]["rules"] = Json::array();
  return config;
}

}  // namespace orvantis::links
