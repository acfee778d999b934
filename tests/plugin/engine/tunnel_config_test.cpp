// The Linux tunnel's configuration: the "tun" inbound becomes the
// transparent inbound under its own tag (or, without one, the transparent
// inbound is added), every outbound's sockets carry the core's mark whatever
// shape its stream settings had, and the servers' addresses are found.

#include <gtest/gtest.h>

#include "plugin/engine/json_spans.h"
#include "plugin/engine/tunnel_config.h"

namespace orvantis::engine {
namespace {

// The tests hand this value in and then look for its decimal text in the result, so the 7 that one
// outbound already carries cannot be mistaken for it.
constexpr std::uint32_t kMark = 1331036162;

// The number at a path of members ("outbounds" is reached by index first).
std::string NumberAt(const JsonSpan& root, std::size_t outbound, std::initializer_list<const char*> path) {
  // An index past the last outbound makes at() throw, which fails the test instead of reading
  // beyond the list.
  const JsonSpan* at = &root.Member("outbounds")->items.at(outbound);
  for (const char* key : path) {
    // A missing member gives a null pointer. Returning the key's name as text keeps the walk from
    // following that pointer and shows in the failure which step of the path was absent.
    at = at->Member(key);
    if (at == nullptr) return "<missing " + std::string(key) + ">";
  }
  return at->text;
}

TEST(TunnelConfigTest, TheTunInboundBecomesTheTransparentInboundUnderItsTag) {
  // The routing rule refers to the inbound by its tag, tun-main. If the replacement took another
  // tag, the rule would no longer match its traffic.
  const std::string config = R"({"log": {"loglevel": "none"},
    "inbounds": [{"tag": "socks-in", "protocol": "socks", "port": 10808},
                 {"tag": "tun-main", "protocol": "tun", "settings": {"name": "orvantis", "mtu": 1500}}],
    "outbounds": [{"tag": "proxy", "protocol": "vless", "settings": {"vnext": [{"address": "vpn.example", "port": 443}]}}],
    "routing": {"rules": [{"inboundTag": ["tun-main"], "outboundTag": "proxy"}]}})";
  const std::optional<TunnelConfig> prepared = PrepareLinuxTunnelConfig(config, 17611, kMark);
  ASSERT_TRUE(prepared);
  // The result is parsed again, which proves it is still well-formed after the edit. The spans
  // hold offsets into this very text, so they may only be used to cut pieces out of
  // prepared->text, not out of the input.
  const std::optional<JsonSpan> root = ParseJsonSpans(prepared->text);
  ASSERT_TRUE(root) << prepared->text;
  const JsonSpan& inbounds = *root->Member("inbounds");
  // Still two entries: the transparent inbound takes the place of the tun one at index 1 and is
  // not added beside it.
  ASSERT_EQ(inbounds.items.size(), 2u);
  EXPECT_EQ(inbounds.items[0].Text("protocol"), "socks") << "other inbounds stay";
  const JsonSpan& transparent = inbounds.items[1];
  EXPECT_EQ(transparent.Text("tag"), "tun-main") << "the routing rules still name it";
  EXPECT_EQ(transparent.Text("protocol"), "dokodemo-door");
  EXPECT_EQ(transparent.Text("listen"), "127.0.0.1");
  EXPECT_EQ(transparent.Member("port")->text, "17611");
  const JsonSpan* follow = transparent.Member("settings")->Member("followRedirect");
  ASSERT_NE(follow, nullptr);
  // The raw bytes are compared, so a quoted "true" would fail; the option has to be a bare JSON
  // boolean.
  EXPECT_EQ(prepared->text.substr(follow->begin, follow->end - follow->begin), "true");
  EXPECT_EQ(transparent.Member("streamSettings")->Member("sockopt")->Text("tproxy"), "tproxy");
  // The match includes the original spacing, which a parse and complete rewrite of the document
  // would be free to change.
  EXPECT_NE(prepared->text.find(R"("routing": {"rules": [{"inboundTag": ["tun-main"], "outboundTag": "proxy"}]})"),
            std::string::npos)
      << "every other byte stays";
  EXPECT_EQ(prepared->serverAddresses, std::vector<std::string>{"vpn.example"});
}

TEST(TunnelConfigTest, EveryOutboundCarriesTheCoresMark) {
  // Six shapes of stream settings: absent, present without sockopt, sockopt without a mark, a mark
  // already set, an empty object, and null. Each needs a different edit to end up with the same
  // member.
  const std::string config = R"({"inbounds": [{"protocol": "tun"}], "outbounds": [
    {"tag": "no-stream", "protocol": "freedom", "settings": {}},
    {"tag": "stream", "protocol": "vless", "streamSettings": {"network": "ws", "security": "tls"},
     "settings": {"vnext": [{"address": "203.0.113.9", "port": 443}]}},
    {"tag": "sockopt", "protocol": "trojan", "streamSettings": {"sockopt": {"tcpFastOpen": true}},
     "settings": {"servers": [{"address": "trojan.example", "port": 443}]}},
    {"tag": "marked", "protocol": "vmess", "streamSettings": {"sockopt": {"mark": 7}}},
    {"tag": "empty", "protocol": "blackhole", "streamSettings": {}},
    {"tag": "odd", "protocol": "dns", "streamSettings": null}]})";
  const std::optional<TunnelConfig> prepared = PrepareLinuxTunnelConfig(config, 17611, kMark);
  ASSERT_TRUE(prepared);
  const std::optional<JsonSpan> root = ParseJsonSpans(prepared->text);
  ASSERT_TRUE(root) << prepared->text;
  // The bound has to follow the number of outbounds in the text above, or a new one would go
  // unchecked.
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(NumberAt(*root, i, {"streamSettings", "sockopt", "mark"}), std::to_string(kMark))
        << root->Member("outbounds")->items[i].Text("tag").value_or("?");
  }
  EXPECT_EQ(root->Member("outbounds")->items[1].Member("streamSettings")->Text("network"), "ws")
      << "what was there stays";
  EXPECT_TRUE(root->Member("outbounds")->items[2].Member("streamSettings")->Member("sockopt")->Member("tcpFastOpen"));
  // Addresses come in the order of the outbounds, from vnext as well as from servers. The other
  // four outbounds name no server; they add nothing and do not make the preparation fail.
  EXPECT_EQ(prepared->serverAddresses, (std::vector<std::string>{"203.0.113.9", "trojan.example"}));
}

TEST(TunnelConfigTest, AConfigurationWithoutATunInboundGetsTheTransparentOne) {
  // The two lists differ in the separator: after an existing entry a comma is needed, while in an
  // empty list one would make the JSON invalid. Neither configuration has outbounds, and that is
  // no reason to refuse it.
  for (const char* inbounds : {R"([{"tag": "socks-in", "protocol": "socks", "port": 1080}])", "[]"}) {
    const std::optional<TunnelConfig> prepared =
        PrepareLinuxTunnelConfig(std::string(R"({"inbounds": )") + inbounds + "}", 17611, kMark);
    ASSERT_TRUE(prepared) << inbounds;
    const std::optional<JsonSpan> root = ParseJsonSpans(prepared->text);
    ASSERT_TRUE(root) << prepared->text;
    // The new inbound goes last, so the position of the existing ones does not change.
    const JsonSpan& added = root->Member("inbounds")->items.back();
    EXPECT_EQ(added.Text("tag"), "tun-in");
    EXPECT_EQ(added.Text("protocol"), "dokodemo-door");
    EXPECT_EQ(added.Member("port")->text, "17611");
  }
}

// The three inputs fail at different depths: text that does not parse, valid JSON that is not an
// object, and an object without inbounds. An empty optional is the answer to each.
TEST(TunnelConfigTest, OnlyAConfigurationWithInboundsIsPrepared) {
  EXPECT_FALSE(PrepareLinuxTunnelConfig("not json", 17611, kMark));
  EXPECT_FALSE(PrepareLinuxTunnelConfig("[]", 17611, kMark));
  EXPECT_FALSE(PrepareLinuxTunnelConfig(R"({"outbounds": []})", 17611, kMark));
}

}  // namespace
}  // namespace orvantis::engine
