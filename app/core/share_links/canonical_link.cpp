/*
 * Writes a server profile back as a share link in one fixed form, so equal profiles give equal
 * text. The protocol picks the layout: VMess becomes a Base64 JSON object, the others a URI with
 * credentials, host and port, and the remark as fragment. Stream settings go through a small query
 * builder that keeps the order of its calls, so moving a call changes the links produced.
 */
#include "app/core/share_links/canonical_link.h"

#include <nlohmann/json.hpp>

#include "app/core/base64/base64.h"
#include "app/core/share_links/percent_encoding.h"
#include "app/core/share_links/stream_names.h"

namespace orvantis::links {
namespace {

// "h2" and "http/1.1" give "h2,http/1.1"; an empty list gives an empty text, which the query
// builder then leaves out.
std::string JoinAlpn(const std::vector<std::string>& alpn) {
  std::string joined;
  for (const std::string& item : alpn) joined += (joined.empty() ? "" : ",") + item;
  return joined;
}

class QueryWriter {
 public:
  // Empty values are left out.
  QueryWriter& Add(const char* name, const std::string& value) {
    if (value.empty()) return *this;
    // The first parameter written gets "?" and later ones "&", whichever were skipped before it.
    // Names go in unescaped, so they must be plain URL characters.
    text_ += text_.empty() ? '?' : '&';
    text_ += name;
    text_ += '=';
    text_ += PercentEncode(value);
    return *this;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

std::string HostPort(const ServerProfile& p) {
  // The port is kept apart, so a colon in the address can only mean IPv6: "2001:db8::1" with port
  // 443 gives "[2001:db8::1]:443". The address must come without brackets of its own.
  const bool ipv6 = p.address.find(':') != std::string::npos;
  return (ipv6 ? "[" + p.address + "]" : p.address) + ":" + std::to_string(p.port);
}

std::string Fragment(const ServerProfile& p) { return p.remark.empty() ? "" : "#" + PercentEncode(p.remark); }

void AddStream(QueryWriter& query, const StreamOptions& s) {
  query.Add("type", std::string(TransportName(s.transport)))
      .Add("security", std::string(SecurityName(s.security)))
      .Add("sni", s.sni)
      .Add("fp", s.fingerprint)
      .Add("alpn", JoinAlpn(s.alpn))
      .Add("pbk", s.public_key)
      .Add("sid", s.short_id)
      .Add("spx", s.spider_x)
      .Add("path", s.path)
      .Add("host", s.host)
      .Add("serviceName", s.service_name)
      .Add("mode", s.mode);
}

std::string VmessLink(const ServerProfile& p) {
  const StreamOptions& s = p.stream;
  const bool grpc = s.transport == Transport::kGrpc;
  // The ordered type keeps the keys as inserted; the default one would sort them and change the
  // encoded text.
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["v"] = "2";
  object["ps"] = p.remark;
  object["add"] = p.address;
  // Port and alter id are written as JSON strings, not numbers.
  object["port"] = std::to_string(p.port);
  object["id"] = p.id;
  object["aid"] = std::to_string(p.alter_id);
  object["scy"] = p.method;
  object["net"] = std::string(TransportName(s.transport));
  object["type"] = s.mode.empty() ? "none" : s.mode;
  object["host"] = s.host;
  // The format has no field for a gRPC service name, so it travels in the path.
  object["path"] = grpc ? s.service_name : s.path;
  object["tls"] = s.security == Security::kTls ? "tls" : "";
  object["sni"] = s.sni;
  object["alpn"] = JoinAlpn(s.alpn);
  object["fp"] = s.fingerprint;
  // The remark is already inside the object, so no fragment follows. The dump throws for text that
  // is not valid UTF-8.
  return "vmess://" + base64::encode(object.dump(), base64::Alphabet::standard, base64::Padding::with);
}

}  // namespace

std::string CanonicalLink(const ServerProfile& p) {
  QueryWriter query;
  switch (p.protocol) {
    case Protocol::kVmess:
      return VmessLink(p);
    case Protocol::kVless:
      // An empty method or flow leaves its parameter out, as with the stream settings that follow.
      query.Add("encryption", p.method).Add("flow", p.flow);
      AddStream(query, p.stream);
      return "vless://" + PercentEncode(p.id) + "@" + HostPort(p) + query.text() + Fragment(p);
    case Protocol::kTrojan:
      AddStream(query, p.stream);
      return "trojan://" + PercentEncode(p.password) + "@" + HostPort(p) + query.text() + Fragment(p);
    case Protocol::kShadowsocks:
      // Method and password are encoded together as "method:password". The URL-safe alphabet
      // without padding keeps "/", "+" and "=" out of the part before the host. Stream settings
      // are not written.
      return "ss://" + base64::encode(p.method + ":" + p.password, base64::Alphabet::urlSafe, base64::Padding::without) + "@" + HostPort(p) + Fragment(p);
    case Protocol::kHysteria2:
      // Of the stream settings only the server name and ALPN are written for this protocol.
      query.Add("sni", p.stream.sni).Add("alpn", JoinAlpn(p.stream.alpn));
      return "hysteria2://" + PercentEncode(p.password) + "@" + HostPort(p) + query.text() + Fragment(p);
    case Protocol::kSocks: {
      // Without a user name the whole credentials part is left out, even if a password is set.
      const std::string user = p.user.empty() ? "" : base64::encode(p.user + ":" + p.password, base64::Alphabet::urlSafe, base64::Padding::without) + "@";
      return "socks://" + user + HostPort(p) + Fragment(p);
    }
  }
  // Reached only for a protocol value that no case handles; the caller then gets an empty text.
  return {};
}

}  // namespace orvantis::links
