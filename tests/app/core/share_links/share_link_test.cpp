// One link per line of the subscription: what each scheme and parameter
// turns into in the "proxy" outbound, and which lines are skipped.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/core/share_links/subscription_parser.h"
#include "tests/app/core/share_links/config_shape.h"

namespace orvantis::links {
namespace {

using Json = nlohmann::ordered_json;

// Pins how single share links turn into proxy configurations. One table pairs well-formed links
// with the fields and the proxy outbound expected from them, and a parameterized test runs its
// rows through ParseSubscription. A second table holds malformed lines, parsed together with a
// good one so that a skipped line can be told from a refused subscription. Separate tests fix the
// complete configuration text and the handling of remarks that are too long or oddly
// percent-encoded. The tests share just constant tables, so their order does not matter.
struct LinkCase {
  // Becomes the suffix of the test name, so it has to be unique in the table and made of letters,
  // digits or underscores.
  const char* name;
  // Also the expected entry.url: the parser hands the link back byte for byte, with percent
  // escapes and dropped parameters still in it.
  const char* link;
  // Decoded text of the fragment. It is empty both for a link ending in a bare '#' and for one
  // with no '#' at all.
  const char* remark;
  // Host without the IPv6 brackets: "[2001:db8::7]:80" gives "2001:db8::7" here and 80 in port.
  const char* address;
  int port;
  // Key order matters, not just content: ordered_json keeps members as a sequence, so objects with
  // the same members in another order are unequal.
  const char* proxy;  // the expected "proxy" outbound
};

// Rows also pin the defaults and the silent drops. A trojan link without type becomes tcp, and the
// httpupgrade link without security gets "none". allowInsecure=1 and insecure=1 leave no trace in
// the outbound, nor does mode on httpupgrade. A TLS link that names no sni, alpn or fp, like
// Hy2Alias, gets no tlsSettings object at all. Escaped separators stay part of their value:
// %2Fws%3Fed%3D2048 is the single path "/ws?ed=2048".
const LinkCase kLinks[] = {
    {"VlessRealityVision",
     "vless://b831381d-6324-4d53-ad4f-8cda48b30811@203.0.113.10:443?encryption=none&flow=xtls-rprx-vision"
     "&security=reality&sni=www.microsoft.com&fp=chrome&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc"
     "&sid=6ba85179e30d4fc2&spx=%2F&type=tcp&headerType=none"
     "#%F0%9F%87%B3%F0%9F%87%B1%20%D0%9D%D0%B8%D0%B4%D0%B5%D1%80%D0%BB%D0%B0%D0%BD%D0%B4%D1%8B%20Reality",
     "🇳🇱 Нидерланды Reality", "203.0.113.10", 443,
     R"({"tag": "proxy", "protocol": "vless",
         "settings": {"vnext": [{"address": "203.0.113.10", "port": 443, "users": [
           {"id": "b831381d-6324-4d53-ad4f-8cda48b30811", "encryption": "none", "flow": "xtls-rprx-vision"}]}]},
         "streamSettings": {"network": "tcp", "security": "reality", "realitySettings": {
           "serverName": "www.microsoft.com", "fingerprint": "chrome",
           "publicKey": "SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc", "shortId": "6ba85179e30d4fc2",
           "spiderX": "/"}}})"},
    // Raw Cyrillic in the fragment, an encoded comma list, and allowInsecure that must vanish.
    {"VlessWebSocketTls",
     "vless://b831381d-6324-4d53-ad4f-8cda48b30811@cdn.example.com:8443?encryption=none&security=tls"
     "&sni=cdn.example.com&alpn=h2%2Chttp%2F1.1&fp=firefox&type=ws&host=cdn.example.com"
     "&path=%2Fws%3Fed%3D2048&allowInsecure=1#Германия WS",
     "Германия WS", "cdn.example.com", 8443,
     R"({"tag": "proxy", "protocol": "vless",
         "settings": {"vnext": [{"address": "cdn.example.com", "port": 8443, "users": [
           {"id": "b831381d-6324-4d53-ad4f-8cda48b30811", "encryption": "none"}]}]},
         "streamSettings": {"network": "ws", "security": "tls",
           "tlsSettings": {"serverName": "cdn.example.com", "fingerprint": "firefox", "alpn": ["h2", "http/1.1"]},
           "wsSettings": {"path": "/ws?ed=2048", "headers": {"Host": "cdn.example.com"}}}})"},
    // Reality without fp gets chrome; multi mode becomes multiMode.
    {"VlessGrpcReality",
     "vless://b831381d-6324-4d53-ad4f-8cda48b30811@grpc.example.net:443?type=grpc&serviceName=grpc-svc"
     "&mode=multi&security=reality&sni=yahoo.com&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc&sid=#gRPC",
     "gRPC", "grpc.example.net", 443,
     R"({"tag": "proxy", "protocol": "vless",
         "settings": {"vnext": [{"address": "grpc.example.net", "port": 443, "users": [
           {"id": "b831381d-6324-4d53-ad4f-8cda48b30811", "encryption": "none"}]}]},
         "streamSettings": {"network": "grpc", "security": "reality", "realitySettings": {
           "serverName": "yahoo.com", "fingerprint": "chrome",
           "publicKey": "SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc", "shortId": ""},
           "grpcSettings": {"serviceName": "grpc-svc", "multiMode": true}}})"},
    // splithttp is the older name of xhttp.
    {"VlessSplitHttp",
     "vless://b831381d-6324-4d53-ad4f-8cda48b30811@x.example.com:443?type=splithttp&path=%2Fxh&host=x.example.com"
     "&mode=packet-up&security=tls&sni=x.example.com#%D0%9E%D0%BF%D1%8B%D1%82%20XHTTP",
     "Опыт XHTTP", "x.example.com", 443,
     R"({"tag": "proxy", "protocol": "vless",
         "settings": {"vnext": [{"address": "x.example.com", "port": 443, "users": [
           {"id": "b831381d-6324-4d53-ad4f-8cda48b30811", "encryption": "none"}]}]},
         "streamSettings": {"network": "xhttp", "security": "tls", "tlsSettings": {"serverName": "x.example.com"},
           "xhttpSettings": {"path": "/xh", "host": "x.example.com", "mode": "packet-up"}}})"},
    // A path given to plain TCP does not belong there and is dropped.
    {"VlessHttpUpgradeAndIpv6",
     "vless://b831381d-6324-4d53-ad4f-8cda48b30811@[2001:db8::7]:80?type=httpupgrade&path=%2Fup&host=h.example"
     "&mode=ignored#v6",
     "v6", "2001:db8::7", 80,
     R"({"tag": "proxy", "protocol": "vless",
         "settings": {"vnext": [{"address": "2001:db8::7", "port": 80, "users": [
           {"id": "b831381d-6324-4d53-ad4f-8cda48b30811", "encryption": "none"}]}]},
         "streamSettings": {"network": "httpupgrade", "security": "none",
           "httpupgradeSettings": {"path": "/up", "host": "h.example"}}})"},
    {"VmessWebSocketTls",
     "vmess://eyJ2IjogIjIiLCAicHMiOiAi0KTRgNCw0L3RhtC40Y8g8J+Hq/"
     "Cfh7cgV1MiLCAiYWRkIjogImZyLmV4YW1wbGUub3JnIiwgInBvcnQiOiAiNDQzIiwgImlkIjogIjBmNmI1YTRlLTNjMmQtNGIxYS05ZThmLTdkNmM"
     "1YjRhM2YyMSIsICJhaWQiOiAiMCIsICJzY3kiOiAiYXV0byIsICJuZXQiOiAid3MiLCAidHlwZSI6ICJub25lIiwgImhvc3QiOiAiZnIuZXhhbXBs"
     "ZS5vcmciLCAicGF0aCI6ICIvdm0iLCAidGxzIjogInRscyIsICJzbmkiOiAiZnIuZXhhbXBsZS5vcmciLCAiYWxwbiI6ICJoMixodHRwLzEuMSIsI"
     "CJmcCI6ICJjaHJvbWUifQ==",
     "Франция 🇫🇷 WS", "fr.example.org", 443,
     R"({"tag": "proxy", "protocol": "vmess",
         "settings": {"vnext": [{"address": "fr.example.org", "port": 443, "users": [
           {"id": "0f6b5a4e-3c2d-4b1a-9e8f-7d6c5b4a3f21", "alterId": 0, "security": "auto"}]}]},
         "streamSettings": {"network": "ws", "security": "tls",
           "tlsSettings": {"serverName": "fr.example.org", "fingerprint": "chrome", "alpn": ["h2", "http/1.1"]},
           "wsSettings": {"path": "/vm", "headers": {"Host": "fr.example.org"}}}})"},
    // Numbers as JSON numbers, URL-safe Base64 without padding.
    {"VmessTcpNumbers",
     "vmess://"
     "eyJ2IjogMiwgInBzIjogInBsYWluIHRjcCIsICJhZGQiOiAiMTk4LjUxLjEwMC4yMCIsICJwb3J0IjogMTAwODYsICJpZCI6ICIwZjZiNWE0ZS0zY"
     "zJkLTRiMWEtOWU4Zi03ZDZjNWI0YTNmMjEiLCAiYWlkIjogNCwgInNjeSI6ICJjaGFjaGEyMC1wb2x5MTMwNSIsICJuZXQiOiAidGNwIiwgInR5cG"
     "UiOiAibm9uZSIsICJ0bHMiOiAiIn0",
     "plain tcp", "198.51.100.20", 10086,
     R"({"tag": "proxy", "protocol": "vmess",
         "settings": {"vnext": [{"address": "198.51.100.20", "port": 10086, "users": [
           {"id": "0f6b5a4e-3c2d-4b1a-9e8f-7d6c5b4a3f21", "alterId": 4, "security": "chacha20-poly1305"}]}]},
         "streamSettings": {"network": "tcp", "security": "none"}})"},
    // grpc carries its service name in "path" and its mode in "type".
    {"VmessGrpc",
     "vmess://"
     "eyJ2IjogIjIiLCAicHMiOiAiZ3JwYyIsICJhZGQiOiAiZy5leGFtcGxlLm9yZyIsICJwb3J0IjogIjIwNTMiLCAiaWQiOiAiMGY2YjVhNGUtM2MyZ"
     "C00YjFhLTllOGYtN2Q2YzViNGEzZjIxIiwgImFpZCI6ICIwIiwgIm5ldCI6ICJncnBjIiwgInR5cGUiOiAibXVsdGkiLCAicGF0aCI6ICJzdmMiLC"
     "AidGxzIjogInRscyJ9",
     "grpc", "g.example.org", 2053,
     R"({"tag": "proxy", "protocol": "vmess",
         "settings": {"vnext": [{"address": "g.example.org", "port": 2053, "users": [
           {"id": "0f6b5a4e-3c2d-4b1a-9e8f-7d6c5b4a3f21", "alterId": 0, "security": "auto"}]}]},
         "streamSettings": {"network": "grpc", "security": "tls",
           "grpcSettings": {"serviceName": "svc", "multiMode": true}}})"},
    // Trojan is TLS unless told otherwise; the password is percent-decoded.
    {"TrojanDefaultTls",
     "trojan://p%40ss%3Aw0rd@tr.example.com:443?sni=tr.example.com&allowInsecure=0#Trojan%20%E2%9C%85", "Trojan ✅",
     "tr.example.com", 443,
     R"({"tag": "proxy", "protocol": "trojan",
         "settings": {"servers": [{"address": "tr.example.com", "port": 443, "password": "p@ss:w0rd"}]},
         "streamSettings": {"network": "tcp", "security": "tls", "tlsSettings": {"serverName": "tr.example.com"}}})"},
    {"TrojanWebSocketPlain", "trojan://secret@192.0.2.44:8080?security=none&type=ws&path=%2Ftr#", "", "192.0.2.44",
     8080,
     R"({"tag": "proxy", "protocol": "trojan",
         "settings": {"servers": [{"address": "192.0.2.44", "port": 8080, "password": "secret"}]},
         "streamSettings": {"network": "ws", "security": "none", "wsSettings": {"path": "/tr"}}})"},
    {"ShadowsocksSip002UrlSafe", "ss://YWVzLTI1Ni1nY206czNjcjN0Py8-@198.51.100.7:8388/#%F0%9F%9A%80%20Fast", "🚀 Fast",
     "198.51.100.7", 8388,
     R"({"tag": "proxy", "protocol": "shadowsocks",
         "settings": {"servers": [{"address": "198.51.100.7", "port": 8388, "method": "aes-256-gcm",
                                   "password": "s3cr3t?/>"}]},
         "streamSettings": {"network": "tcp", "security": "none"}})"},
    // 2022 ciphers are usually written as percent-encoded text.
    {"ShadowsocksSip002Plain",
     "ss://2022-blake3-aes-128-gcm:YctPZ6U7xPPcU%2Bgp3u%2BO3A%3D%3D@ss.example.com:443#ss2022", "ss2022",
     "ss.example.com", 443,
     R"({"tag": "proxy", "protocol": "shadowsocks",
         "settings": {"servers": [{"address": "ss.example.com", "port": 443, "method": "2022-blake3-aes-128-gcm",
                                   "password": "YcsJX7R8uECkY+fv3c+X6O=="}]},
         "streamSettings": {"network": "tcp", "security": "none"}})"},
    // The password holds '@' and ':'; the server part follows the last '@'.
    {"ShadowsocksLegacy", "ss://Y2hhY2hhMjAtaWV0Zi1wb2x5MTMwNTpwQHNzOndvcmRAMTkyLjAuMi41Ojg0NDM=#legacy", "legacy",
     "192.0.2.5", 8443,
     R"({"tag": "proxy", "protocol": "shadowsocks",
         "settings": {"servers": [{"address": "192.0.2.5", "port": 8443, "method": "chacha20-ietf-poly1305",
                                   "password": "p@ss:word"}]},
         "streamSettings": {"network": "tcp", "security": "none"}})"},
    {"Hysteria2", "hysteria2://let%20me%20in@hy.example.net:8443/?sni=hy.example.net&insecure=1&alpn=h3#HY2", "HY2",
     "hy.example.net", 8443,
     R"({"tag": "proxy", "protocol": "hysteria",
         "settings": {"version": 2, "address": "hy.example.net", "port": 8443},
         "streamSettings": {"network": "hysteria", "security": "tls",
           "tlsSettings": {"serverName": "hy.example.net", "alpn": ["h3"]},
           "hysteriaSettings": {"version": 2, "auth": "let me in"}}})"},
    {"Hy2Alias", "hy2://token@203.0.113.99:443#%E2%9A%A1", "⚡", "203.0.113.99", 443,
     R"({"tag": "proxy", "protocol": "hysteria",
         "settings": {"version": 2, "address": "203.0.113.99", "port": 443},
         "streamSettings": {"network": "hysteria", "security": "tls",
           "hysteriaSettings": {"version": 2, "auth": "token"}}})"},
    {"SocksBase64User", "socks://dXNlcjpwYSBzcw==@192.0.2.9:1080#SOCKS", "SOCKS", "192.0.2.9", 1080,
     R"({"tag": "proxy", "protocol": "socks",
         "settings": {"servers": [{"address": "192.0.2.9", "port": 1080,
                                   "users": [{"user": "user", "pass": "pa ss"}]}]},
         "streamSettings": {"network": "tcp", "security": "none"}})"},
    {"Socks5NoAuth", "socks5://proxy.example.org:1080", "", "proxy.example.org", 1080,
     R"({"tag": "proxy", "protocol": "socks",
         "settings": {"servers": [{"address": "proxy.example.org", "port": 1080}]},
         "streamSettings": {"network": "tcp", "security": "none"}})"},
};

// Holds no state and exists to carry a row of kLinks into the test. The leading :: names
// GoogleTest's namespace whatever nested testing namespace is in scope.
class EachLink : public ::testing::TestWithParam<LinkCase> {};

// The link is parsed as a subscription of one line. Failed field checks do not stop the test,
// which lets one run report several wrong fields.
TEST_P(EachLink, BecomesItsProxyOutbound) {
  const LinkCase& c = GetParam();
  const auto entries = ParseSubscription(c.link);
  // Fatal, because the next line indexes the first element.
  ASSERT_EQ(entries.size(), 1u);
  const ShareLinkEntry& entry = entries[0];
  EXPECT_EQ(entry.url, c.link);
  EXPECT_EQ(entry.remark, c.remark);
  EXPECT_EQ(entry.address, c.address);
  EXPECT_EQ(entry.port, c.port);
  EXPECT_TRUE(testing::HasFixedShape(entry));
  const Json config = Json::parse(entry.config);
  // The proxy outbound has to come first in the array. On a mismatch the actual outbound is
  // printed with an indent of two, ready to compare with the table.
  EXPECT_EQ(config["outbounds"][0], Json::parse(c.proxy)) << config["outbounds"][0].dump(2);
}

// The lambda supplies the row's name in place of the default index, so a failure reads
// Schemes/EachLink.BecomesItsProxyOutbound/Hy2Alias.
INSTANTIATE_TEST_SUITE_P(Schemes, EachLink, ::testing::ValuesIn(kLinks),
                         [](const auto& info) { return std::string(info.param.name); });

// Compares text, not parsed JSON, so indentation, key order and the absence of a final newline all
// count; reformatting the raw string breaks the test. security=none keeps the outbound minimal,
// because a trojan link without it gets TLS. A change to the listening port, sniffing list or
// routing of the generated configuration has to be repeated here.
TEST(ShareLinks, WholeConfigurationIsExactlyTheFixedLayout) {
  const auto entries = ParseSubscription("trojan://pw@192.0.2.1:443?security=none");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].config, R"({
  "log": {
    "loglevel": "error"
  },
  "inbounds": [
    {
      "tag": "in_proxy",
      "listen": "127.0.0.1",
      "port": 10807,
      "protocol": "socks",
      "settings": {
        "auth": "noauth",
        "udp": true
      },
      "sniffing": {
        "enabled": true,
        "destOverride": [
          "http",
          "tls",
          "quic"
        ]
      }
    }
  ],
  "outbounds": [
    {
      "tag": "proxy",
      "protocol": "trojan",
      "settings": {
        "servers": [
          {
            "address": "192.0.2.1",
            "port": 443,
            "password": "pw"
          }
        ]
      },
      "streamSettings": {
        "network": "tcp",
        "security": "none"
      }
    },
    {
      "tag": "direct",
      "protocol": "freedom",
      "settings": {
        "domainStrategy": "AsIs"
      }
    },
    {
      "tag": "blackhole",
      "protocol": "blackhole"
    }
  ],
  "routing": {
    "domainStrategy": "AsIs",
    "rules": []
  }
})");
}

// Each of these lines is skipped; the valid line after it still counts.
struct BadLine {
  // Shown when the entry count is wrong; the test name carries just the row number.
  const char* why;
  // An owning string, because many rows are concatenated at start-up and a const char* into such a
  // temporary would dangle.
  std::string line;
};

// Must stay above kBadLines: globals of one source file that need run-time initialization are
// built in order of definition, and the table reads this string while it is being built.
const std::string kId = "b831381d-6324-4d53-ad4f-8cda48b30811";
// The same key appears in accepted reality links, so the short id and transport rows are not
// turned away over the key.
const std::string kPbk = "SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc";

// The test sees that a line is gone, not why, so a new row should be valid apart from the defect
// it names. Some rows sit just past a limit: port 65536, or a path whose %2F decodes to one byte
// and brings the total to 2049. A long remark alone would be shortened, but 8200 bytes of it make
// the link 8229 bytes. %C2%85 is well-formed UTF-8 for a control character, while %FF%FE is not
// UTF-8 at all. Plugins, obfs and a tcp header disguise cost the whole line instead of being
// ignored.
const BadLine kBadLines[] = {
    {"truncated before the port", "vless://" + kId + "@host.example"},
    {"truncated after the colon", "vless://" + kId + "@host.example:"},
    {"port zero", "vless://" + kId + "@host.example:0"},
    {"port above 65535", "vless://" + kId + "@host.example:65536"},
    {"port with a letter", "trojan://pw@host.example:44a3"},
    {"port with a sign", "trojan://pw@host.example:+443"},
    {"unknown scheme", "wireguard://key@host.example:51820"},
    {"no scheme", "host.example:443"},
    {"empty host", "vless://" + kId + "@:443"},
    {"space in the host", "vless://" + kId + "@bad host:443"},
    {"IPv6 without brackets", "vless://" + kId + "@2001:db8::1:443"},
    {"unclosed IPv6 bracket", "vless://" + kId + "@[2001:db8::1:443"},
    {"empty vless id", "vless://@host.example:443"},
    {"empty trojan password", "trojan://@host.example:443"},
    {"bell in the remark", "trojan://pw@host.example:443#ring%07"},
    {"newline in the path", "vless://" + kId + "@host.example:443?type=ws&path=%2Fa%0Ab"},
    {"NUL in the password", "trojan://p%00w@host.example:443"},
    {"C1 control in the remark", "trojan://pw@host.example:443#x%C2%85y"},
    {"invalid UTF-8 in the remark", "trojan://pw@host.example:443#%FF%FE"},
    {"path over 2048 bytes", "vless://" + kId + "@host.example:443?type=ws&path=%2F" + std::string(2048, 'a')},
    {"link over 8192 bytes", "trojan://pw@host.example:443#" + std::string(8200, 'r')},
    {"unknown security", "vless://" + kId + "@host.example:443?security=xtls"},
    {"unsupported transport", "vless://" + kId + "@host.example:443?type=kcp"},
    {"tcp header disguise", "vless://" + kId + "@host.example:443?type=tcp&headerType=http"},
    {"reality without a key", "vless://" + kId + "@host.example:443?security=reality&sni=a.example"},
    {"reality short id not hex", "vless://" + kId + "@host.example:443?security=reality&pbk=" + kPbk + "&sid=xyz"},
    {"reality over ws", "vless://" + kId + "@host.example:443?security=reality&type=ws&pbk=" + kPbk},
    {"flow over ws", "vless://" + kId + "@host.example:443?security=tls&type=ws&flow=xtls-rprx-vision"},
    {"flow without tls", "vless://" + kId + "@host.example:443?flow=xtls-rprx-vision"},
    {"unknown flow", "vless://" + kId + "@host.example:443?security=tls&flow=xtls-rprx-direct"},
    {"unknown grpc mode", "vless://" + kId + "@host.example:443?type=grpc&mode=turbo"},
    {"fingerprint with a space", "vless://" + kId + "@host.example:443?security=tls&fp=chrome%20120"},
    {"ss with a plugin", "ss://YWVzLTI1Ni1nY206czNjcjN0Py8-@198.51.100.7:8388/?plugin=obfs-local%3Bobfs%3Dhttp#p"},
    {"legacy ss with a plugin",
     "ss://Y2hhY2hhMjAtaWV0Zi1wb2x5MTMwNTpwQHNzOndvcmRAMTkyLjAuMi41Ojg0NDM=?plugin=v2ray-plugin#p"},
    {"ss unknown cipher", "ss://rc4-md5:pw@198.51.100.7:8388"},
    {"ss without a colon", "ss://YWVzLTI1Ni1nY20@198.51.100.7:8388"},
    {"legacy ss not Base64", "ss://not*base64#x"},
    {"vmess not Base64", "vmess://***"},
    {"vmess Base64 of a JSON array", "vmess://WzEsMl0="},
    {"vmess truncated", "vmess://eyJ2IjogIjIiLCAicHMiOiAiZ3JwYyIsICJhZGQiOiAiZy5leGFtcGxlLm9yZyIs"},
    {"hysteria2 with salamander", "hysteria2://pw@hy.example.net:443?obfs=salamander&obfs-password=x"},
    {"hysteria2 port range", "hysteria2://pw@hy.example.net:443,2000-3000"},
    {"socks user info neither plain nor Base64", "socks://%%%@192.0.2.9:1080"},
};

// Without a name generator the tests are numbered from zero in table order: row 3 is "port above
// 65535". Inserting a row renumbers those after it.
class EachBadLine : public ::testing::TestWithParam<BadLine> {};

// A subscription with no usable line throws SubscriptionFormatError, so a bad line on its own
// would not show skipping. The good line after it keeps the call successful and proves that
// reading goes on past the bad one.
TEST_P(EachBadLine, IsSkipped) {
  const std::string good = "trojan://pw@good.example:443#good";
  // The row with a newline in its path writes it as %0A, so this raw newline is what separates the
  // two lines.
  const auto entries = ParseSubscription(GetParam().line + "\n" + good);
  ASSERT_EQ(entries.size(), 1u) << GetParam().why;
  // A single entry could also be the bad line with the good one lost; the url tells them apart.
  EXPECT_EQ(entries[0].url, good);
}

INSTANTIATE_TEST_SUITE_P(Malformed, EachBadLine, ::testing::ValuesIn(kBadLines));

// Long names are shortened, not refused. The remark is 1 + 200 * 2 = 401 bytes and the result 1 +
// 127 * 2 = 255. The leading x puts the two-byte characters at odd offsets, so a plain cut at 256
// bytes would leave half a character and invalid UTF-8 behind.
TEST(ShareLinks, LongRemarkIsCutAtACharacterBoundary) {
  std::string remark;
  for (int i = 0; i < 200; ++i) remark += "Ж";  // two bytes each
  // The link is 430 bytes long, far below the length at which a whole link is skipped.
  const auto entries = ParseSubscription("trojan://pw@host.example:443#x" + remark);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].remark, "x" + remark.substr(0, 254));
}

// Decoding a remark is lenient: %25 becomes '%' and %20 a space, while %zz has no hex digits and
// the last '%' has nothing after it, so both are copied as they stand. An escape that decodes to a
// control character is another matter and drops the line, as %07 does in the table above.
TEST(ShareLinks, PercentSignsThatEncodeNothingStayInTheRemark) {
  const auto entries = ParseSubscription("trojan://pw@host.example:443#100%25%20and%zz%");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].remark, "100% and%zz%");
}

}  // namespace
}  // namespace orvantis::links
