#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/core/vpn_config/ipv4_shape.h"
#include "app/core/vpn_config/local_ports.h"
#include "app/core/vpn_config/server_endpoint.h"

namespace orvantis::vpn {
namespace {

TEST(ServerEndpoint, ReadsAddressPortAndSocksPortOfEachConfiguration) {
  const struct {
    const char* config;
    std::optional<std::string> address;
    std::optional<int> port;
    int socksPort;
  } rows[] = {
      {R"({"outbounds": [{"tag": "proxy", "settings": {"vnext": [{"address": "a.example", "port": 443}]}}],
           "inbounds": [{"protocol": "socks", "port": 2080}]})",
       "a.example", 443, 2080},
      // "servers" when the first entry of "vnext" lacks the field; address and port are looked up apart.
      {R"({"outbounds": [{"tag": "proxy", "settings": {"vnext": [{"port": 1}],
                                                        "servers": [{"address": "10.0.0.1", "port": 8443}]}}]})",
       "10.0.0.1", 1, kDefaultSocksPort},
      // Directly in "settings"; a fractional port is cut to an integer.
      {R"({"outbounds": [{"tag": "proxy", "settings": {"vnext": [], "address": "b.example", "port": 8080.0}}]})",
       "b.example", 8080, kDefaultSocksPort},
      // Outbounds not tagged "proxy", without object settings or with non-object entries are passed over.
      {R"({"outbounds": ["x", {"tag": "direct", "settings": {"address": "d"}}, {"tag": "proxy", "settings": []},
                         {"tag": "proxy", "settings": {"servers": ["x"], "address": "c.example", "port": "443"}}]})",
       "c.example", std::nullopt, kDefaultSocksPort},
      // Only the first "socks" inbound counts, even when it has no port.
      {R"({"inbounds": [{"protocol": "http", "port": 1}, {"protocol": "socks"}, {"protocol": "socks", "port": 5}]})",
       std::nullopt, std::nullopt, kDefaultSocksPort},
      {R"({"inbounds": [{"protocol": "socks", "port": "3080"}]})", std::nullopt, std::nullopt, 3080},
      {R"({"inbounds": [{"protocol": "socks", "port": 70000}]})", std::nullopt, std::nullopt, kDefaultSocksPort},
      {R"({"inbounds": {"protocol": "socks", "port": 5}, "outbounds": {"tag": "proxy"}})", std::nullopt,
       std::nullopt, kDefaultSocksPort},
      {"not json", std::nullopt, std::nullopt, kDefaultSocksPort},
      {"[]", std::nullopt, std::nullopt, kDefaultSocksPort},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.config);
    EXPECT_EQ(serverAddressOf(row.config), row.address);
    EXPECT_EQ(serverPortOf(row.config), row.port);
    EXPECT_EQ(socksPortOf(row.config), row.socksPort);
  }
}

TEST(Ipv4Shape, IsFourGroupsOfOneToThreeDigits) {
  const struct {
    const char* address;
    bool shaped;
  } rows[] = {
      {"203.0.113.7", true}, {"999.1.1.1", true},  {"1.2.3", false},    {"1.2.3.4.", false}, {".1.2.3", false},
      {"1..2.3", false},     {"1234.1.1.1", false}, {"a.b.c.d", false}, {"::1", false},      {"", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(isIpv4Shaped(row.address), row.shaped) << row.address;
  }
}

}  // namespace
}  // namespace orvantis::vpn
