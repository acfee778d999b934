/*
 * Builds the arguments of a full-tunnel start from the constants of the test internet, so
 * addresses, port and user id agree with the server that TestInternet runs. TunnelStart wraps the
 * JSON text that TunnelConfig assembles.
 */
#include "tests/plugin/tunnel/tunnel_start.h"

#include "tests/plugin/tunnel/test_internet.h"
#include "tests/support/loopback_vless_server.h"

namespace orvantis::testing {

std::string TunnelConfig() {
  // The first matching rule wins, so the order matters: port 53 is taken out before all else, and
  // the server's own address goes direct before the last rule could send it into the proxy that
  // leads to it.
  return R"({
  "log": {"loglevel": "warning"},
  "dns": {"servers": [")" +
         std::string(kResolverAddress) + R"("]},
  "inbounds": [
    {"tag": "socks-in", "listen": "127.0.0.1", "port": 10808, "protocol": "socks", "settings": {"udp": true}},
    {"tag": "http-in", "listen": "127.0.0.1", "port": 10809, "protocol": "http", "settings": {}},
    {"tag": "tun-in", "protocol": "tun", "settings": {"name": "orvantis", "mtu": 1500}}
  ],
  "outbounds": [
    {"tag": "proxy", "protocol": "vless",
     "settings": {"vnext": [{"address": ")" +
         std::string(kServerAddress) + R"(", "port": )" + std::to_string(kServerPort) + R"(,
       "users": [{"id": ")" +
         LoopbackVlessServer::kUserId + R"(", "encryption": "none"}]}]},
     "streamSettings": {"network": "tcp", "security": "none"}},
    {"tag": "direct", "protocol": "freedom"},
    {"tag": "dns-out", "protocol": "dns"}
  ],
  "routing": {"domainStrategy": "AsIs", "rules": [
    {"type": "field", "inboundTag": ["socks-in", "http-in", "tun-in"], "port": 53, "outboundTag": "dns-out"},
    {"type": "field", "ip": [")" +
         std::string(kServerAddress) + R"("], "outboundTag": "direct"},
    {"type": "field", "inboundTag": ["tun-in"], "network": "tcp,udp", "outboundTag": "proxy"}
  ]}
})";
}

channel::Value TunnelStart() {
  return channel::Map{{"config", TunnelConfig()},
                      {"remark", "internet"},
                      {"proxy_only", false},
                      {"bypass_subnets", channel::List{channel::Value(std::string(kBypassedSubnet))}},
                      {"generation", std::int64_t{3}}};
}

}  // namespace orvantis::testing
