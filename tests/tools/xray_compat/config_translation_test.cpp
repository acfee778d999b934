/*
 * Checks the translation of an xray configuration into one v2ray accepts, using two tables of JSON
 * texts. The first pairs an input with the exact result, member order included; the second pairs
 * an input with a part of the message of the exception that refuses it. Each row becomes a test of
 * its own, named by the row. Between them the tables draw the line the translator has to keep:
 * members that v2ray can do without are dropped or rewritten, unknown ones pass through untouched,
 * and a setting the connection depends on, such as a transport or security layer, is refused by
 * name.
 */
#include "tools/xray-compat/config_translation.h"

#include <gtest/gtest.h>

#include <string>

namespace orvantis::xray_compat {
namespace {

using Json = nlohmann::ordered_json;

// A new row needs both texts in full, because the whole result is compared and not just the member
// it is about.
struct TranslationCase {
  // Becomes the last part of the test's name, so googletest requires it to be unique in the table
  // and made of letters, digits and underscores.
  std::string name;
  std::string xray;
  std::string v2ray;
};

class TranslatesConfig : public ::testing::TestWithParam<TranslationCase> {};

// Compared as text so that member order counts.
TEST_P(TranslatesConfig, ToTheExpectedV2rayConfig) {
  // Both sides go through parse and dump, so line breaks and indentation in the table do not
  // matter. ordered_json keeps members as inserted, so one that ends up in another place fails.
  EXPECT_EQ(TranslateConfig(Json::parse(GetParam().xray)).dump(2), Json::parse(GetParam().v2ray).dump(2));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TranslatesConfig,
    ::testing::Values(
        TranslationCase{"ApiListenBecomesInboundAndFirstRule",
                        R"({"api": {"tag": "api", "listen": "127.0.0.1:10085", "services": ["StatsService"]},
                "inbounds": [{"tag": "in_proxy", "protocol": "socks", "port": 1080}],
                "routing": {"domainStrategy": "IPIfNonMatch",
                            "rules": [{"type": "field", "ip": ["10.0.0.0/8"], "outboundTag": "direct"}]}})",
                        R"({"api": {"tag": "api", "services": ["StatsService"]},
                "inbounds": [{"tag": "in_proxy", "protocol": "socks", "port": 1080},
                             {"tag": "api", "listen": "127.0.0.1", "port": 10085, "protocol": "dokodemo-door",
                              "settings": {"address": "127.0.0.1"}}],
                "routing": {"domainStrategy": "IPIfNonMatch",
                            "rules": [{"type": "field", "inboundTag": ["api"], "outboundTag": "api"},
                                      {"type": "field", "ip": ["10.0.0.0/8"], "outboundTag": "direct"}]}})"},
        TranslationCase{"ApiListenCreatesMissingInboundsAndRouting",
                        R"({"api": {"tag": "ctl", "listen": "[::1]:65535"}})",
                        R"({"api": {"tag": "ctl"},
                "inbounds": [{"tag": "ctl", "listen": "::1", "port": 65535, "protocol": "dokodemo-door",
                              "settings": {"address": "::1"}}],
                "routing": {"rules": [{"type": "field", "inboundTag": ["ctl"], "outboundTag": "ctl"}]}})"},
        TranslationCase{
            "ApiWithoutListenIsKept",
            R"({"api": {"tag": "api", "services": ["HandlerService", "StatsService"]}, "routing": {"rules": []}})",
            R"({"api": {"tag": "api", "services": ["HandlerService", "StatsService"]}, "routing": {"rules": []}})"},
        TranslationCase{"MetricsIsLeftToTheAdapter",
                        R"({"metrics": {"tag": "metrics_out", "listen": "127.0.0.1:11111"}, "stats": {}})",
                        R"({"stats": {}})"},
        TranslationCase{"DnsLogIsDropped", R"({"log": {"access": "none", "dnsLog": true, "loglevel": "none"}})",
                        R"({"log": {"access": "none", "loglevel": "none"}})"},
        TranslationCase{"VlessFlowIsDroppedOtherProtocolsUntouched",
                        R"({"outbounds": [
                 {"tag": "proxy", "protocol": "vless", "settings": {"vnext": [{"address": "a", "port": 443,
                   "users": [{"id": "u", "flow": "xtls-rprx-vision", "encryption": "none"}]}]}},
                 {"tag": "other", "protocol": "vmess", "settings": {"vnext": [{"users": [{"id": "u", "flow": "x"}]}]}}]})",
                        R"({"outbounds": [
                 {"tag": "proxy", "protocol": "vless", "settings": {"vnext": [{"address": "a", "port": 443,
                   "users": [{"id": "u", "encryption": "none"}]}]}},
                 {"tag": "other", "protocol": "vmess", "settings": {"vnext": [{"users": [{"id": "u", "flow": "x"}]}]}}]})"},
        TranslationCase{"SniffingKeepsOnlyWhatV2rayKnows",
                        R"({"inbounds": [{"tag": "in_proxy", "sniffing": {"enabled": true,
                 "destOverride": ["http", "tls", "quic", "fakedns"], "routeOnly": true, "metadataOnly": false}}]})",
                        R"({"inbounds": [{"tag": "in_proxy", "sniffing": {"enabled": true,
                 "destOverride": ["http", "tls"]}}]})"},
        TranslationCase{"MetadataOnlySniffingIsOffSinceV2rayHasNoMetadataSniffer",
                        R"({"inbounds": [{"tag": "in_proxy", "sniffing": {"enabled": true,
                 "destOverride": ["fakedns"], "metadataOnly": true}}]})",
                        R"({"inbounds": [{"tag": "in_proxy", "sniffing": {"enabled": false,
                 "destOverride": []}}]})"},
        TranslationCase{"TlsFingerprintIsDropped",
                        R"({"outbounds": [{"protocol": "trojan", "streamSettings": {"network": "WS", "security": "tls",
                 "tlsSettings": {"serverName": "x.example", "fingerprint": "chrome", "alpn": ["h2"]}}}]})",
                        R"({"outbounds": [{"protocol": "trojan", "streamSettings": {"network": "WS", "security": "tls",
                 "tlsSettings": {"serverName": "x.example", "alpn": ["h2"]}}}]})"},
        TranslationCase{
            "UnknownMembersAndOrderPassThrough",
            R"({"stats": {}, "observatory": {"probeUrl": "x"}, "policy": {"system": {"statsOutboundUplink": true}},
                "dns": {"servers": ["1.1.1.1"], "queryStrategy": "UseIPv4"},
                "routing": {"rules": [{"type": "field", "ruleTag": "t", "port": "53", "outboundTag": "dns"}]},
                "outbounds": [{"tag": "direct", "protocol": "freedom", "settings": {"domainStrategy": "UseIP"}},
                              {"tag": "proxy", "protocol": "shadowsocks", "mux": {"enabled": false},
                               "streamSettings": {"security": "none", "sockopt": {"mark": 1}}}],
                "log": {"loglevel": "warning"}})",
            R"({"stats": {}, "observatory": {"probeUrl": "x"}, "policy": {"system": {"statsOutboundUplink": true}},
                "dns": {"servers": ["1.1.1.1"], "queryStrategy": "UseIPv4"},
                "routing": {"rules": [{"type": "field", "ruleTag": "t", "port": "53", "outboundTag": "dns"}]},
                "outbounds": [{"tag": "direct", "protocol": "freedom", "settings": {"domainStrategy": "UseIP"}},
                              {"tag": "proxy", "protocol": "shadowsocks", "mux": {"enabled": false},
                               "streamSettings": {"security": "none", "sockopt": {"mark": 1}}}],
                "log": {"loglevel": "warning"}})"}),
    [](const auto& info) { return info.param.name; });

// The input is valid JSON in every row; what is refused is its meaning.
struct RefusalCase {
  std::string name;
  std::string xray;
  std::string reason;  // a part of the message
};

class RefusesConfig : public ::testing::TestWithParam<RefusalCase> {};

// Passes only when UntranslatableConfig is thrown and its message contains the row's reason. Any
// other exception, a parse error from a mistyped row included, is not caught here and fails the
// test.
TEST_P(RefusesConfig, WithAMessageNamingTheCause) {
  try {
    TranslateConfig(Json::parse(GetParam().xray));
    // Reached when nothing was thrown. FAIL returns from the test, so an accepted configuration
    // cannot pass unnoticed.
    FAIL() << "translated";
  } catch (const UntranslatableConfig& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().reason), std::string::npos) << error.what();
  }
}

// Transport and security reasons include the quotation marks, so the message has to quote the
// offending value itself. XhttpOnInbound shows that inbounds are examined as well as outbounds.
// The port rows stand on both sides of the valid range: 0 and 65536 are refused, while 65535 is
// translated in the other table, and "80a" fails although it starts with a number. A listen
// address without a tag is refused because the tag is what joins the new inbound to its rule, and
// `rules` must be an array to take that rule.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusesConfig,
    ::testing::Values(
        RefusalCase{"Reality",
                    R"({"outbounds": [{"streamSettings": {"security": "reality", "realitySettings": {}}}]})",
                    "\"reality\""},
        RefusalCase{"Xtls", R"({"outbounds": [{"streamSettings": {"security": "xtls"}}]})", "\"xtls\""},
        RefusalCase{"XhttpOnInbound", R"({"inbounds": [{"streamSettings": {"network": "xhttp"}}]})", "\"xhttp\""},
        RefusalCase{"SplitHttp", R"({"outbounds": [{"streamSettings": {"network": "splithttp"}}]})", "\"splithttp\""},
        RefusalCase{"HttpUpgrade", R"({"outbounds": [{"streamSettings": {"network": "httpupgrade"}}]})",
                    "\"httpupgrade\""},
        RefusalCase{"Grpc", R"({"outbounds": [{"streamSettings": {"network": "grpc"}}]})", "\"grpc\""},
        RefusalCase{"ApiListenWithoutPort", R"({"api": {"tag": "api", "listen": "127.0.0.1"}})", "HOST:PORT"},
        RefusalCase{"ApiListenPortZero", R"({"api": {"tag": "api", "listen": "127.0.0.1:0"}})", "port"},
        RefusalCase{"ApiListenPortTooLarge", R"({"api": {"tag": "api", "listen": "127.0.0.1:65536"}})", "port"},
        RefusalCase{"ApiListenPortNotNumber", R"({"api": {"tag": "api", "listen": "127.0.0.1:80a"}})", "port"},
        RefusalCase{"ApiListenWithoutTag", R"({"api": {"listen": "127.0.0.1:1"}})", "api.tag"},
        RefusalCase{"ApiListenWithRulesNotArray",
                    R"({"api": {"tag": "api", "listen": "127.0.0.1:1"}, "routing": {"rules": {}}})", "rules"},
        RefusalCase{"NotAnObject", R"([1, 2])", "object"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace orvantis::xray_compat
