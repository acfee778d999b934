// The subscription as a whole: Base64 wrappings, JSON core configurations,
// YAML proxy lists, the two failures, and the bounds on size and count.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/core/base64/base64.h"
#include "app/core/share_links/subscription_parser.h"
#include "tests/app/core/share_links/config_shape.h"

namespace orvantis::links {
namespace {

using Json = nlohmann::ordered_json;

// Comparing the resulting lists checks the number, the order and the text of the links in one
// step.
std::vector<std::string> UrlsOf(const std::vector<ShareLinkEntry>& entries) {
  std::vector<std::string> urls;
  for (const auto& entry : entries) urls.push_back(entry.url);
  return urls;
}

// ordered_json keeps keys in the order they were written, so comparing dumps also compares key
// order. Expected values go through the same parse and dump, which removes the spacing of the
// literals.
std::string ProxyOf(const ShareLinkEntry& entry) { return Json::parse(entry.config)["outbounds"][0].dump(); }

// The entry's own link, read back, must give the same server and name.
void ExpectLinkReadsBackTheSame(const ShareLinkEntry& entry) {
  // A single link is itself a complete subscription, so the entry's url can be fed straight back
  // to the parser. The size is asserted before again[0] is touched.
  const auto again = ParseSubscription(entry.url);
  ASSERT_EQ(again.size(), 1u) << entry.url;
  EXPECT_EQ(again[0].url, entry.url);
  EXPECT_EQ(again[0].remark, entry.remark);
  EXPECT_EQ(again[0].config, entry.config) << entry.url;
}

// The message is returned for the caller to compare. Input that parses gives "no failure", which
// matches none of the expected messages, and exceptions of other types pass through and fail the
// test.
std::string ExpectFailure(const std::string& text) {
  try {
    ParseSubscription(text);
  } catch (const SubscriptionFormatError& error) {
    return error.what();
  }
  return "no failure";
}

// Chosen so that their Base64 holds '+' and '/' (or '-' and '_').
const std::vector<std::string> kLinks = {
    "trojan://p%3F%3F%3E@a.example:443#%D0%A2%D0%B5%D1%81%D1%82%20%3F%3F%3F",
    "ss://YWVzLTI1Ni1nY206czNjcjN0Py8-@198.51.100.7:8388#%F0%9F%9A%80",
    "vless://b831381d-6324-4d53-ad4f-8cda48b30811@b.example:443?type=ws&path=%2F%3F%3F%3E#b~~~",
};

// The separator follows each link, the last one included, so the text ends with a separator.
std::string Joined(const std::string& separator) {
  std::string text;
  for (const auto& link : kLinks) text += link + separator;
  return text;
}

std::string UrlSafe(std::string text) {
  // Only the two characters that differ between the Base64 alphabets are swapped; the padding is
  // removed afterwards.
  for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (!text.empty() && text.back() == '=') text.pop_back();
  return text;
}

// The last, shorter piece gets a line break too: 100 characters at width 76 give lines of 76 and
// 24. The width must be above zero, or the loop would never advance.
std::string WrappedEvery(std::size_t width, const std::string& text, const std::string& line_break) {
  std::string wrapped;
  for (std::size_t at = 0; at < text.size(); at += width) wrapped += text.substr(at, width) + line_break;
  return wrapped;
}

TEST(Subscription, LinkListInEveryBase64Wrapping) {
  const std::string standard = base64::encode(Joined("\n"), base64::Alphabet::standard, base64::Padding::with);
  // Without a '+' or '/' in the text, the URL-safe variants would differ from the standard one at
  // most in padding and would not exercise the other alphabet.
  ASSERT_NE(standard.find_first_of("+/"), std::string::npos);
  ASSERT_NE(standard.back(), 'A');
  // Line breaks occur at two levels here: the wrapped variants have them in the Base64 text
  // itself, while "Base64 of CRLF text" has them inside the encoded content. The plain variant
  // also starts with a blank line.
  const std::vector<std::pair<const char*, std::string>> variants = {
      {"plain text, CRLF and blank lines", "\r\n" + Joined("\r\n\r\n")},
      {"standard, padded", standard},
      {"URL-safe, unpadded", UrlSafe(standard)},
      {"76-column lines", WrappedEvery(76, standard, "\n")},
      {"CRLF lines, URL-safe", WrappedEvery(64, UrlSafe(standard), "\r\n")},
      {"Base64 of CRLF text", base64::encode(Joined("\r\n"), base64::Alphabet::standard, base64::Padding::with)},
      {"surrounded by spaces", "  " + standard + " \n"},
  };
  for (const auto& [name, text] : variants) {
    // The links must come back byte for byte and in order, so no wrapping may alter their
    // percent-encoding or names.
    EXPECT_EQ(UrlsOf(ParseSubscription(text)), kLinks) << name;
  }
}

TEST(Subscription, CommentsAndUnknownLinesAroundLinksAreIgnored) {
  // The text opens with a UTF-8 byte order mark, followed by a comment, a setting line and,
  // between the links, an https address. The last link has no line break after it.
  const std::string text = "\xEF\xBB\xBF# servers\nREMARKS=x\n" + kLinks[0] + "\nhttps://example.com/x\n" + kLinks[1];
  EXPECT_EQ(UrlsOf(ParseSubscription(text)), (std::vector<std::string>{kLinks[0], kLinks[1]}));
}

TEST(Subscription, RepeatedLinkIsKeptOnce) {
  // The first link comes back as the third line. The expected order shows that its first
  // occurrence is the one kept.
  const auto entries = ParseSubscription(kLinks[0] + "\n" + kLinks[1] + "\n" + kLinks[0] + "\n");
  EXPECT_EQ(UrlsOf(entries), (std::vector<std::string>{kLinks[0], kLinks[1]}));
}

TEST(Subscription, FailuresCarryTheFixedMessages) {
  // Only empty or all-whitespace text gets the "empty" message; other unusable text gets the
  // second one, whatever format it resembles. The last case passes its length explicitly, because
  // its first byte is zero and a plain C string would end there.
  const std::vector<std::pair<std::string, const char*>> cases = {
      {"", "subscription is empty"},
      {" \r\n\t \n", "subscription is empty"},
      {"hello world", "subscription is invalid or unsupported"},
      {"{}", "subscription is invalid or unsupported"},
      {"[1, 2, {\"outbounds\": 3}]", "subscription is invalid or unsupported"},
      {"{\"outbounds\": [{\"protocol\": \"freedom\"}]}", "subscription is invalid or unsupported"},
      {"{not json", "subscription is invalid or unsupported"},
      {"proxies: []\n", "subscription is invalid or unsupported"},
      {"proxies:\n  - {type: wireguard, server: a.example, port: 1}\n", "subscription is invalid or unsupported"},
      {"proxies: [unclosed\n", "subscription is invalid or unsupported"},
      {"vless://only-a-bad-line\nss://nope", "subscription is invalid or unsupported"},
      {base64::encode("nothing useful here", base64::Alphabet::standard, base64::Padding::with), "subscription is invalid or unsupported"},
      {std::string("\x00\x01\xff\xfe", 4), "subscription is invalid or unsupported"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(ExpectFailure(text), message) << text;
}

TEST(Subscription, TextOverFourMebibytesIsRefused) {
  std::string text = kLinks[0] + "\n";
  // Padding with spaces brings the text to exactly 4194304 bytes, which is still accepted. The
  // single byte added below is what tips it over, so the limit itself is allowed.
  text.resize(4 * 1024 * 1024, ' ');
  EXPECT_EQ(ParseSubscription(text).size(), 1u);
  text += "\n";
  EXPECT_EQ(ExpectFailure(text), "subscription is invalid or unsupported");
}

TEST(Subscription, YamlWithAliasesIsRefused) {
  // Aliases of aliases let a few hundred bytes name a billion proxies; one
  // alias is enough to refuse the document. An anchor alone is harmless.
  const std::string proxy = "{type: ss, server: 192.0.2.7, port: 8388, cipher: aes-128-gcm, password: pw, name: x}";
  // Both documents describe the same proxy, so the refusal here can come only from the alias and
  // not from the proxy's fields.
  EXPECT_EQ(ExpectFailure("a: &p " + proxy + "\nproxies: [*p]\n"), "subscription is invalid or unsupported");
  EXPECT_EQ(ParseSubscription("proxies:\n  - &p " + proxy + "\n").size(), 1u);
}

TEST(Subscription, ReadingStopsAfterAThousandEntries) {
  std::string text;
  // Each link has its own password, so dropping repeated links cannot be what shortens the list.
  for (int i = 0; i < 1200; ++i) text += "trojan://pw" + std::to_string(i) + "@host.example:443\n";
  const auto entries = ParseSubscription(text);
  ASSERT_EQ(entries.size(), 1000u);
  // The entries kept are the first thousand, pw0 to pw999. The remaining 200 lines are dropped
  // without an error.
  EXPECT_EQ(entries.front().url, "trojan://pw0@host.example:443");
  EXPECT_EQ(entries.back().url, "trojan://pw999@host.example:443");
}

// What other clients export: a full configuration with extra outbounds,
// routing, DNS, mux and an insecure flag, none of which may survive.
const char* kVlessRealityConfig = R"({
  "remarks": "🇩🇪 Frankfurt",
  "log": {"loglevel": "debug"},
  "dns": {"servers": ["8.8.8.8"]},
  "inbounds": [{"tag": "socks", "port": 2080, "protocol": "socks"}],
  "outbounds": [
    {"tag": "direct", "protocol": "freedom"},
    {"tag": "proxy", "protocol": "vless", "mux": {"enabled": true},
     "settings": {"vnext": [{"address": "de.example.net", "port": 443,
       "users": [{"id": "b831381d-6324-4d53-ad4f-8cda48b30811", "encryption": "none",
                  "flow": "xtls-rprx-vision", "level": 8}]}]},
     "streamSettings": {"network": "raw", "security": "reality",
       "realitySettings": {"serverName": "www.example.org", "fingerprint": "safari", "allowInsecure": true,
                           "publicKey": "SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc", "shortId": "ab12"},
       "sockopt": {"mark": 255}}}
  ],
  "routing": {"rules": [{"type": "field", "outboundTag": "direct", "domain": ["geosite:cn"]}]}
})";

TEST(Subscription, JsonConfigurationKeepsOnlyItsServer) {
  // The usable outbound is second in the list, behind a "freedom" one, so the parser has to look
  // past the first element.
  const auto entries = ParseSubscription(kVlessRealityConfig);
  ASSERT_EQ(entries.size(), 1u);
  const ShareLinkEntry& entry = entries[0];
  EXPECT_TRUE(testing::HasFixedShape(entry));
  EXPECT_EQ(entry.remark, "🇩🇪 Frankfurt");
  EXPECT_EQ(entry.address, "de.example.net");
  EXPECT_EQ(entry.port, 443);
  // The network "raw" comes out as "tcp". The mux, level, sockopt and allowInsecure values of the
  // input must leave no trace in the outbound.
  EXPECT_EQ(ProxyOf(entry), Json::parse(R"({"tag": "proxy", "protocol": "vless",
      "settings": {"vnext": [{"address": "de.example.net", "port": 443, "users": [
        {"id": "b831381d-6324-4d53-ad4f-8cda48b30811", "encryption": "none", "flow": "xtls-rprx-vision"}]}]},
      "streamSettings": {"network": "tcp", "security": "reality", "realitySettings": {
        "serverName": "www.example.org", "fingerprint": "safari",
        "publicKey": "SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc", "shortId": "ab12"}}})")
                                .dump());
  // The link is built from the parsed fields, since the input held none. The parameter order is
  // part of the expectation, and the name is percent-encoded byte by byte, with its space as %20.
  EXPECT_EQ(entry.url,
            "vless://b831381d-6324-4d53-ad4f-8cda48b30811@de.example.net:443?encryption=none&flow=xtls-rprx-vision"
            "&type=tcp&security=reality&sni=www.example.org&fp=safari"
            "&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc&sid=ab12#%F0%9F%87%A9%F0%9F%87%AA%20Frankfurt");
  ExpectLinkReadsBackTheSame(entry);
}

TEST(Subscription, JsonArrayGivesOneEntryPerUsableConfiguration) {
  // Of the eight elements, five give entries. The one with only a "freedom" outbound, the one with
  // an http header over tcp and the plain string are skipped without failing the others.
  const std::string text = std::string("[") + kVlessRealityConfig + R"(,
    {"outbounds": [{"protocol": "freedom"}]},
    {"remarks": "flat vmess", "outbounds": [{"protocol": "blackhole"},
      {"protocol": "vmess", "settings": {"address": "203.0.113.5", "port": "8080",
        "id": "0f6b5a4e-3c2d-4b1a-9e8f-7d6c5b4a3f21", "security": "aes-128-gcm"},
       "streamSettings": {"network": "ws", "wsSettings": {"path": "/v", "host": "v.example"}}}]},
    {"remarks": "ss", "outbounds": [{"tag": "proxy", "protocol": "shadowsocks",
      "settings": {"servers": [{"address": "192.0.2.8", "port": 8388, "method": "aes-128-gcm", "password": "k"}]}}]},
    {"remarks": "hy", "outbounds": [{"tag": "proxy", "protocol": "hysteria",
      "settings": {"version": 2, "address": "hy.example", "port": 443},
      "streamSettings": {"network": "hysteria", "security": "tls", "tlsSettings": {"serverName": "hy.example"},
                         "hysteriaSettings": {"version": 2, "auth": "pw"}}}]},
    {"remarks": "grpc trojan", "outbounds": [{"tag": "proxy", "protocol": "trojan",
      "settings": {"servers": [{"address": "t.example", "port": 443, "password": "pw"}]},
      "streamSettings": {"network": "grpc", "security": "tls",
                         "grpcSettings": {"serviceName": "s", "multiMode": true}}}]},
    {"remarks": "tcp disguise", "outbounds": [{"tag": "proxy", "protocol": "trojan",
      "settings": {"servers": [{"address": "t.example", "port": 443, "password": "pw"}]},
      "streamSettings": {"network": "tcp", "tcpSettings": {"header": {"type": "http"}}}}]},
    "not an object"
  ])";
  const auto entries = ParseSubscription(text);
  std::vector<std::string> remarks;
  for (const auto& entry : entries) {
    remarks.push_back(entry.remark);
    EXPECT_TRUE(testing::HasFixedShape(entry));
    // The round trip runs for each protocol in the array, so each must have a link form that holds
    // everything its configuration needs.
    ExpectLinkReadsBackTheSame(entry);
  }
  // The survivors stay in document order, which the index used below relies on.
  EXPECT_EQ(remarks, (std::vector<std::string>{"🇩🇪 Frankfurt", "flat vmess", "ss", "hy", "grpc trojan"}));
  // This outbound had no "proxy" tag and stood behind a "blackhole" one. Its address, written
  // directly in the settings, moves into vnext, the port "8080" becomes a number, alterId and a
  // security of "none" are filled in, and the host becomes a Host header.
  EXPECT_EQ(ProxyOf(entries[1]), Json::parse(R"({"tag": "proxy", "protocol": "vmess",
      "settings": {"vnext": [{"address": "203.0.113.5", "port": 8080, "users": [
        {"id": "0f6b5a4e-3c2d-4b1a-9e8f-7d6c5b4a3f21", "alterId": 0, "security": "aes-128-gcm"}]}]},
      "streamSettings": {"network": "ws", "security": "none",
        "wsSettings": {"path": "/v", "headers": {"Host": "v.example"}}}})")
                                     .dump());
}

// Thirteen items, of which eight are usable. Tests address the results by position (2 is
// "upgrade", 4 is "xhttp", 5 is "ss"), so a usable proxy added in the middle shifts those indexes.
// The keys around the list, such as port, mode and rules, must not affect the result.
const char* kProxyList = R"(
port: 7890
mode: rule
proxies:
  - name: "🇫🇮 Хельсинки Reality"
    type: vless
    server: fi.example.com
    port: 443
    uuid: b831381d-6324-4d53-ad4f-8cda48b30811
    network: tcp
    tls: true
    udp: true
    flow: xtls-rprx-vision
    servername: www.example.org
    client-fingerprint: chrome
    skip-cert-verify: true
    reality-opts:
      public-key: SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc
      short-id: 0123abcd
  - {name: vmess ws, type: vmess, server: 198.51.100.3, port: "8443", uuid: 0f6b5a4e-3c2d-4b1a-9e8f-7d6c5b4a3f21,
     alterId: 0, cipher: auto, tls: true, servername: v.example, network: ws,
     ws-opts: {path: /ws, headers: {Host: v.example}}, alpn: [h2, http/1.1]}
  - {name: upgrade, type: vless, server: u.example, port: 80, uuid: b831381d-6324-4d53-ad4f-8cda48b30811,
     network: ws, ws-opts: {path: /up, v2ray-http-upgrade: true}}
  - {name: trojan grpc, type: trojan, server: t.example, port: 443, password: "p@ss", sni: t.example,
     network: grpc, grpc-opts: {grpc-service-name: svc}}
  - {name: xhttp, type: vless, server: x.example, port: 443, uuid: b831381d-6324-4d53-ad4f-8cda48b30811,
     tls: true, network: xhttp, xhttp-opts: {path: /x, mode: stream-one}}
  - {name: ss, type: ss, server: 192.0.2.7, port: 8388, cipher: chacha20-ietf-poly1305, password: pw}
  - {name: ss obfs, type: ss, server: 192.0.2.7, port: 8389, cipher: aes-128-gcm, password: pw, plugin: obfs}
  - {name: hy2, type: hysteria2, server: hy.example, port: 443, password: pw, sni: hy.example}
  - {name: hy2 obfs, type: hysteria2, server: hy.example, port: 444, password: pw, obfs: salamander}
  - {name: socks, type: socks5, server: 192.0.2.9, port: 1080, username: u, password: p}
  - {name: wg, type: wireguard, server: w.example, port: 51820}
  - {name: no port, type: trojan, server: t.example, password: pw}
  - just a string
rules:
  - MATCH,DIRECT
)";

TEST(Subscription, YamlProxyListGivesOneEntryPerUsableProxy) {
  const auto entries = ParseSubscription(kProxyList);
  std::vector<std::string> remarks;
  for (const auto& entry : entries) {
    remarks.push_back(entry.remark);
    EXPECT_TRUE(testing::HasFixedShape(entry));
    // The trojan password "p@ss" makes this more than a formality: its '@' is also the character
    // that ends the user part of a link, so it has to survive the trip out and back.
    ExpectLinkReadsBackTheSame(entry);
  }
  // Missing from the result are the shadowsocks proxy with a plugin, the hysteria2 one with obfs,
  // the wireguard one, the one without a port and the bare string. They are left out whole, not
  // turned into entries without those options.
  EXPECT_EQ(remarks, (std::vector<std::string>{"🇫🇮 Хельсинки Reality", "vmess ws", "upgrade", "trojan grpc", "xhttp",
                                               "ss", "hy2", "socks"}));
  ASSERT_EQ(entries.size(), 8u);
  // The item has both tls: true and reality-opts, and the outcome is "reality". Its
  // skip-cert-verify and udp settings do not appear in the outbound.
  EXPECT_EQ(ProxyOf(entries[0]), Json::parse(R"({"tag": "proxy", "protocol": "vless",
      "settings": {"vnext": [{"address": "fi.example.com", "port": 443, "users": [
        {"id": "b831381d-6324-4d53-ad4f-8cda48b30811", "encryption": "none", "flow": "xtls-rprx-vision"}]}]},
      "streamSettings": {"network": "tcp", "security": "reality", "realitySettings": {
        "serverName": "www.example.org", "fingerprint": "chrome",
        "publicKey": "SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc", "shortId": "0123abcd"}}})")
                                     .dump());
  // The quoted port "8443" becomes a number, cipher turns into the user's security field, and
  // servername and the alpn list land in tlsSettings.
  EXPECT_EQ(ProxyOf(entries[1]), Json::parse(R"({"tag": "proxy", "protocol": "vmess",
      "settings": {"vnext": [{"address": "198.51.100.3", "port": 8443, "users": [
        {"id": "0f6b5a4e-3c2d-4b1a-9e8f-7d6c5b4a3f21", "alterId": 0, "security": "auto"}]}]},
      "streamSettings": {"network": "ws", "security": "tls",
        "tlsSettings": {"serverName": "v.example", "alpn": ["h2", "http/1.1"]},
        "wsSettings": {"path": "/ws", "headers": {"Host": "v.example"}}}})")
                                     .dump());
  // The item says network: ws, but its v2ray-http-upgrade flag turns the transport into
  // "httpupgrade".
  EXPECT_EQ(Json::parse(entries[2].config)["outbounds"][0]["streamSettings"]["network"], "httpupgrade");
  EXPECT_EQ(Json::parse(entries[4].config)["outbounds"][0]["streamSettings"]["xhttpSettings"],
            Json::parse(R"({"path": "/x", "mode": "stream-one"})"));
}

TEST(Subscription, YamlAndJsonEntriesKeepTheirLinkAcrossRefreshes) {
  // The same servers written differently: other key order, other spacing.
  const std::string reordered = R"(proxies:
  - {port: 8388, password: pw, cipher: chacha20-ietf-poly1305, server: 192.0.2.7, type: ss, name: ss}
)";
  // The second document holds only the shadowsocks proxy of the first, with its keys in another
  // order.
  const auto first = ParseSubscription(kProxyList);
  const auto second = ParseSubscription(reordered);
  ASSERT_EQ(second.size(), 1u);
  // Index 5 is "ss" in the first list. Equal links show that neither key order nor neighbouring
  // proxies influence the link.
  EXPECT_EQ(second[0].url, first[5].url);
  // Reading the same text twice must also give identical links, so nothing random or
  // time-dependent may enter them.
  EXPECT_EQ(UrlsOf(ParseSubscription(kProxyList)), UrlsOf(first));
}

TEST(Subscription, Base64OfAYamlOrJsonDocumentIsRead) {
  // Expected links come from parsing the same document unencoded, so this checks the decoding step
  // alone. Both documents contain emoji, so bytes outside ASCII must pass through it unchanged.
  EXPECT_EQ(UrlsOf(ParseSubscription(base64::encode(kProxyList, base64::Alphabet::standard, base64::Padding::with))), UrlsOf(ParseSubscription(kProxyList)));
  EXPECT_EQ(UrlsOf(ParseSubscription(base64::encode(kVlessRealityConfig, base64::Alphabet::standard, base64::Padding::with))),
            UrlsOf(ParseSubscription(kVlessRealityConfig)));
}

}  // namespace
}  // namespace orvantis::links
