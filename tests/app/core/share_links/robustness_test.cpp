// Mutated links and documents (fixed seed): the parser must either fail with
// its own error or return entries whose configurations keep the fixed shape.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/core/base64/base64.h"
#include "app/core/share_links/subscription_parser.h"
#include "tests/app/core/share_links/config_shape.h"

namespace orvantis::links {
namespace {

// Each seed must parse unmutated, which the test asserts first. The list covers share links of
// several schemes, JSON as an object and as an array, and YAML in flow and block style. Its length
// also decides which seeds get joined in the test's loop.
const std::vector<std::string> kSeeds = {
    "vless://b831381d-6324-4d53-ad4f-8cda48b30811@203.0.113.10:443?encryption=none&flow=xtls-rprx-vision"
    "&security=reality&sni=www.microsoft.com&fp=chrome&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc"
    "&sid=6ba85179e30d4fc2&spx=%2F&type=tcp#%F0%9F%87%B3%F0%9F%87%B1%20NL",
    "vless://b831381d-6324-4d53-ad4f-8cda48b30811@[2001:db8::7]:443?type=xhttp&path=%2Fx&mode=auto&security=tls#x",
    "vmess://eyJ2IjogIjIiLCAicHMiOiAiZ3JwYyIsICJhZGQiOiAiZy5leGFtcGxlLm9yZyIsICJwb3J0IjogIjIwNTMiLCAiaWQiOiAiMGY2YjVh"
    "NGUtM2MyZC00YjFhLTllOGYtN2Q2YzViNGEzZjIxIiwgImFpZCI6ICIwIiwgIm5ldCI6ICJncnBjIiwgInR5cGUiOiAibXVsdGkiLCAicGF0aCI6"
    "ICJzdmMiLCAidGxzIjogInRscyJ9",
    "trojan://p%40ss@tr.example.com:443?type=ws&path=%2Ft&host=h&sni=tr.example.com&alpn=h2#%D0%A2",
    "ss://YWVzLTI1Ni1nY206czNjcjN0Py8-@198.51.100.7:8388#ss",
    "ss://Y2hhY2hhMjAtaWV0Zi1wb2x5MTMwNTpwQHNzOndvcmRAMTkyLjAuMi41Ojg0NDM=#legacy",
    "hysteria2://pw@hy.example.net:8443/?sni=hy.example.net&alpn=h3#hy",
    "socks://dXNlcjpwYSBzcw==@192.0.2.9:1080#s",
    R"({"remarks": "r", "outbounds": [{"tag": "proxy", "protocol": "vless",
       "settings": {"vnext": [{"address": "a.example", "port": 443,
                               "users": [{"id": "x", "flow": "xtls-rprx-vision"}]}]},
       "streamSettings": {"network": "tcp", "security": "reality",
                          "realitySettings": {"publicKey": "k", "shortId": "ab"}}}]})",
    R"([{"outbounds": [{"protocol": "vmess", "settings": {"address": "192.0.2.1", "port": "80", "id": "x"},
        "streamSettings": {"network": "grpc", "security": "tls", "grpcSettings": {"serviceName": "s"}}}]}])",
    "proxies:\n  - {name: a, type: trojan, server: t.example, port: 443, password: pw, network: ws,"
    " ws-opts: {path: /w, headers: {Host: h}}}\n  - name: b\n    type: vmess\n    server: 192.0.2.1\n"
    "    port: 80\n    uuid: x\n    tls: true\n    network: grpc\n    grpc-opts: {grpc-service-name: g}\n",
};

// Bytes that mean something to one of the formats.
constexpr char kMeaningfulBytes[] = {'%',  '@',    ':',    '#',    '?',    '&', '=',  '/',  '[',
                                     ']',  '{',    '}',    '"',    '\\',   ',', '-',  '\n', '\r',
                                     '\0', '\x7f', '\xff', '\xc2', '\x85', ' ', '\t', '+',  '_'};

// The generator is taken by reference, so each call continues one shared sequence. The loop ends
// early once the text is empty, because size() - 1 would then wrap around to a huge index.
std::string Mutate(std::string text, std::mt19937& random) {
  const int edits = std::uniform_int_distribution<int>(1, 4)(random);
  for (int i = 0; i < edits && !text.empty(); ++i) {
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
    // The array is built from single characters, not a string literal, so sizeof counts its
    // entries exactly and '\0' is one of the bytes that can be drawn.
    const char meaningful =
        kMeaningfulBytes[std::uniform_int_distribution<std::size_t>(0, sizeof(kMeaningfulBytes) - 1)(random)];
    switch (std::uniform_int_distribution<int>(0, 5)(random)) {
      case 0:
        text[at] = meaningful;
        break;
      case 1:
        text.insert(at, 1, meaningful);
        break;
      case 2:
        // erase stops at the end of the text: with 10 bytes, at = 8 and a count of 8, only two
        // bytes go.
        text.erase(at, std::uniform_int_distribution<std::size_t>(1, 8)(random));
        break;
      case 3:
        text.resize(at);  // truncation
        break;
      case 4:
        // A piece is repeated in place: "abcd" with at = 1 and a count of 2 becomes "abcbcd".
        text.insert(at, text.substr(at, std::uniform_int_distribution<std::size_t>(1, 64)(random)));
        break;
      default:
        // The cast keeps the low eight bits, so any byte value can appear, including ones that are
        // not valid UTF-8.
        text[at] = static_cast<char>(random());
        break;
    }
  }
  return text;
}

TEST(Robustness, MutatedInputsFailCleanlyOrKeepTheShape) {
  // Every seed is readable as it is, so mutations start from working inputs.
  for (const std::string& seed : kSeeds) ASSERT_FALSE(ParseSubscription(seed).empty()) << seed;
  // The generator's output is set by the standard but that of the distributions is not, so another
  // standard library may produce other mutations from the same number.
  std::mt19937 random(20240611);
  int accepted = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text = Mutate(kSeeds[round % kSeeds.size()], random);
    // Encoding comes after the mutation, so the damage lies inside well-formed Base64 and reaches
    // the code behind the decoder. This happens in 572 of the 4000 rounds.
    if (round % 7 == 0) text = base64::encode(text, base64::Alphabet::standard, base64::Padding::with);
    // With eleven seeds, a round divisible by 11 always starts from the first seed and appends a
    // mutation of the fourth. In rounds divisible by 77 the first part is already Base64, giving
    // an encoded line followed by a plain one.
    if (round % 11 == 0) text += "\n" + Mutate(kSeeds[(round + 3) % kSeeds.size()], random);
    // Only SubscriptionFormatError counts as a refusal; an exception of another type leaves the
    // loop and fails the test.
    try {
      for (const ShareLinkEntry& entry : ParseSubscription(text)) {
        ASSERT_TRUE(testing::HasFixedShape(entry)) << "input: " << text;
        ++accepted;
      }
    } catch (const SubscriptionFormatError&) {
      // A refusal in our own words is a fine outcome.
    }
  }
  // The mutations must leave some inputs readable, or the shape was never checked.
  EXPECT_GT(accepted, 400);
}

}  // namespace
}  // namespace orvantis::links
