#pragma once
// A server as read from any source format, before it becomes a core
// configuration. Strings hold decoded text; empty means "not given".

#include <string>
#include <vector>

namespace orvantis::links {

enum class Protocol { kVless, kVmess, kTrojan, kShadowsocks, kHysteria2, kSocks };

enum class Transport { kTcp, kWebSocket, kGrpc, kHttpUpgrade, kXhttp };

enum class Security { kNone, kTls, kReality };

struct StreamOptions {
  Transport transport = Transport::kTcp;
  std::string path;          // ws, httpupgrade, xhttp
  std::string host;          // ws, httpupgrade, xhttp
  std::string service_name;  // grpc
  std::string mode;          // grpc ("gun", "multi") or xhttp
  Security security = Security::kNone;
  std::string sni;
  std::string fingerprint;
  std::vector<std::string> alpn;
  std::string public_key;  // reality
  std::string short_id;    // reality
  std::string spider_x;    // reality
};

struct ServerProfile {
  Protocol protocol = Protocol::kVless;
  std::string remark;
  std::string address;
  int port = 0;
  std::string id;        // vless, vmess
  std::string user;      // socks
  std::string password;  // trojan, shadowsocks, hysteria2, socks
  // Shadowsocks cipher, vmess security or vless encryption.
  std::string method;
  std::string flow;  // vless
  int alter_id = 0;  // vmess
  StreamOptions stream;
};

}  // namespace orvantis::links
