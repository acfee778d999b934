/*
 * Runs tables of JSON texts through normalizeStartConfig, comparing either the message of the
 * thrown error or the exact text returned. A smaller table asks hasTunInbound whether a
 * configuration brings its own tunnel inbound. The last tests chain the steps: prepareCoreConfig
 * builds a configuration from a server's JSON, and startVlessArguments normalises it and packs it
 * with the caller's values. The rules for messages and rewriting are pinned by the tables, so the
 * chained tests can use normalizeStartConfig itself as their yardstick.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/vpn_config/prepare_config.h"
#include "app/core/vpn_config/start_config.h"
#include "app/core/vpn_config/start_request.h"

namespace orvantis::vpn {
namespace {

// These texts are compared in full with what(), so a change of wording in the checks has to be
// repeated here.
constexpr const char* kNotJson = "The provided string is not valid JSON";
constexpr const char* kNotObject = "Xray config must be a JSON object";
constexpr const char* kLog = "Xray config \"log\" must be a JSON object";
constexpr const char* kRouting = "Xray config \"routing\" must be a JSON object";
// Covers two faults: "inbounds" being an object instead of a list, and a list holding a non-object
// such as 5.
constexpr const char* kInbounds = "Xray config \"inbounds\" must be a list of objects";
constexpr const char* kInboundProtocol = "Every inbound needs a non-empty \"protocol\"";
constexpr const char* kInboundPort = "Inbound \"port\" must be an integer from 1 to 65535";
// Shared by three faults: the list is absent, it is empty, or one of its entries is not an object.
constexpr const char* kOutbounds = "Xray config needs a non-empty \"outbounds\" list of objects";
constexpr const char* kOutboundProtocol = "Every outbound needs a non-empty \"protocol\"";
constexpr const char* kStream = "Outbound \"streamSettings\" must be a JSON object";
constexpr const char* kNetwork = "Outbound \"streamSettings.network\" must be a non-empty string";

// Turns both outcomes into text, so accepted and rejected rows fit in one table. An exception of a
// type other than StartConfigError is not caught here and fails the test.
std::string messageOf(const std::string& config) {
  try {
    normalizeStartConfig(config);
  } catch (const StartConfigError& error) {
    return error.what();
  }
  return "accepted";
}

// The port rows sit on the edges of the range: 0 and 65536 are refused, while 65535 passes, even
// as text. A missing port passes too, as the "tun" inbound shows, but an explicit null does not.
TEST(NormalizeStartConfig, RejectsWhatTheCoreCannotStartWith) {
  // A valid member without braces, spliced into rows about other members so that a missing
  // "outbounds" is not a second fault there. The rows add the opening and closing brace
  // themselves.
  const std::string out = R"("outbounds": [{"protocol": "freedom"}])";
  const struct {
    std::string config;
    std::string message;
  } rows[] = {
      {"", kNotJson},
      {R"({"outbounds": )", kNotJson},
      {"[]", kNotObject},
      {R"("text")", kNotObject},
      {R"({"log": [], )" + out + "}", kLog},
      {R"({"log": null, )" + out + "}", kLog},
      {R"({"routing": "AsIs", )" + out + "}", kRouting},
      {R"({"inbounds": {"protocol": "socks"}, )" + out + "}", kInbounds},
      {R"({"inbounds": [{"protocol": "socks"}, 5], )" + out + "}", kInbounds},
      {R"({"inbounds": [{"port": 1080}], )" + out + "}", kInboundProtocol},
      {R"({"inbounds": [{"protocol": ""}], )" + out + "}", kInboundProtocol},
      {R"({"inbounds": [{"protocol": "socks", "port": 0}], )" + out + "}", kInboundPort},
      {R"({"inbounds": [{"protocol": "socks", "port": 65536}], )" + out + "}", kInboundPort},
      {R"({"inbounds": [{"protocol": "socks", "port": "10-20"}], )" + out + "}", kInboundPort},
      {R"({"inbounds": [{"protocol": "socks", "port": 1080.5}], )" + out + "}", kInboundPort},
      {R"({"inbounds": [{"protocol": "socks", "port": null}], )" + out + "}", kInboundPort},
      {R"({"inbounds": []})", kOutbounds},
      {R"({"outbounds": []})", kOutbounds},
      {R"({"outbounds": [{"protocol": "freedom"}, "direct"]})", kOutbounds},
      {R"({"outbounds": [{"protocol": 5}]})", kOutboundProtocol},
      {R"({"outbounds": [{"protocol": "vless", "streamSettings": "tcp"}]})", kStream},
      {R"({"outbounds": [{"protocol": "vless", "streamSettings": {"network": ""}}]})", kNetwork},
      {R"({"outbounds": [{"protocol": "vless", "streamSettings": {"network": 1}}]})", kNetwork},
      // The same members in forms that pass.
      {R"({"log": {}, "routing": {}, "inbounds": [], )" + out + "}", "accepted"},
      {R"({"inbounds": [{"protocol": "socks", "port": "65535"}, {"protocol": "tun"}], )" + out + "}", "accepted"},
      {R"({"outbounds": [{"protocol": "vless", "streamSettings": {"security": "tls"}}]})", "accepted"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(messageOf(row.config), row.message) << row.config;
  }
}

// Pruning works from the inside out: "rules": [] goes first, which empties "routing", so that goes
// as well. It also comes before renaming: "xhttpSettings" holding only a null path is gone by the
// time "xHTTPSettings" takes its name. "allowInsecure" is dropped whether true or false.
TEST(NormalizeStartConfig, PrunesRenamesAndLowerCasesAtEveryDepth) {
  const struct {
    const char* config;
    // Compact text with the members in input order. A JSON object type that sorts its keys would
    // fail here, for example by putting "inbounds" before "outbounds" in the last row.
    const char* expected;
  } rows[] = {
      // Empty values go, including those emptied by the pruning itself.
      {R"({"outbounds": [{"protocol": "freedom", "settings": {}, "mux": null, "tags": [],
                          "proxySettings": {"tag": null}}], "routing": {"rules": []}})",
       R"({"outbounds":[{"protocol":"freedom"}]})"},
      // False, zero and empty text are values; list elements are kept as they are.
      {R"({"outbounds": [{"protocol": "x", "a": false, "b": 0, "c": "", "d": [null, {}, 1]}]})",
       R"({"outbounds":[{"protocol":"x","a":false,"b":0,"c":"","d":[null,{},1]}]})"},
      {R"({"outbounds": [{"protocol": "vless", "settings": {"allowInsecure": false},
                          "streamSettings": {"tlsSettings": {"allowInsecure": true, "serverName": "a"}}}],
           "allowInsecure": true})",
       R"({"outbounds":[{"protocol":"vless","streamSettings":{"tlsSettings":{"serverName":"a"}}}]})"},
      // A renamed key keeps its place.
      {R"({"outbounds": [{"protocol": "vless",
                          "streamSettings": {"network": "XHTTP", "xHTTPSettings": {"path": "/a"}, "security": "tls"}}]})",
       R"({"outbounds":[{"protocol":"vless","streamSettings":{"network":"xhttp","xhttpSettings":{"path":"/a"},"security":"tls"}}]})"},
      // An existing target wins, unless the pruning removed it.
      {R"({"outbounds": [{"protocol": "vless", "streamSettings": {"httpUpgradeSettings": {"path": "/old"},
           "httpupgradeSettings": {"path": "/new"}, "xhttpSettings": {"path": null}, "xHTTPSettings": {"path": "/x"},
           "splitHTTPSettings": {"path": "/s"}}}]})",
       R"({"outbounds":[{"protocol":"vless","streamSettings":{"httpupgradeSettings":{"path":"/new"},"xhttpSettings":{"path":"/x"},"splithttpSettings":{"path":"/s"}}}]})"},
      // "network" text anywhere is lower-cased; other keys and other types are not.
      {R"({"outbounds": [{"protocol": "Freedom"}], "routing": {"rules": [{"network": "TCP,UDP", "Network": "TCP"}]},
           "inbounds": [{"protocol": "dokodemo-door", "settings": {"network": 5}}]})",
       R"({"outbounds":[{"protocol":"Freedom"}],"routing":{"rules":[{"network":"tcp,udp","Network":"TCP"}]},"inbounds":[{"protocol":"dokodemo-door","settings":{"network":5}}]})"},
  };
  for (const auto& row : rows) {
    // An input refused by the checks would throw out of the loop and skip the remaining rows, so
    // every row needs valid outbounds.
    EXPECT_EQ(normalizeStartConfig(row.config), row.expected) << row.config;
  }
}

// The match is exact on "protocol": neither "TUN" nor a tag named "tun" counts. Malformed input
// gives false instead of an exception.
TEST(HasTunInbound, IsTrueOnlyForAnInboundOfProtocolTun) {
  const struct {
    const char* config;
    bool nativeTun;
  } rows[] = {
      {R"({"inbounds": [{"protocol": "socks"}, {"protocol": "tun"}]})", true},
      {R"({"inbounds": [{"protocol": "socks"}, {"protocol": "TUN"}, {"tag": "tun"}]})", false},
      {R"({"inbounds": ["tun"]})", false},
      {R"({"inbounds": {"protocol": "tun"}})", false},
      {R"({"outbounds": [{"protocol": "tun"}]})", false},
      {"not json", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(hasTunInbound(row.config), row.nativeTun) << row.config;
  }
}

// Holds line breaks and an "allowInsecure" flag, neither of which may appear in the final
// configuration.
constexpr const char* kServer = R"({
  "inbounds": [{"tag": "in_proxy", "port": 10807, "protocol": "socks"}],
  "outbounds": [{"tag": "proxy", "protocol": "vless",
                 "settings": {"vnext": [{"address": "vpn.example.net", "port": 443}]},
                 "streamSettings": {"network": "tcp", "tlsSettings": {"allowInsecure": true}}}]
})";

TEST(StartVlessArguments, CarryTheNormalisedConfigurationAndItsBackend) {
  NativeTunOptions adapter;
  adapter.enabled = true;
  const std::string withAdapter = prepareCoreConfig(kServer, 0, true, adapter);
  // Same call without the adapter options. startVlessArguments gets no flag for the backend, so
  // nativeTun has to follow from the configuration text.
  const std::string fallback = prepareCoreConfig(kServer, 0, true);

  const StartVlessArguments native =
      startVlessArguments(42, "Frankfurt", withAdapter, {"C:/Apps/Game.exe"}, {"10.0.0.0/8"}, false);
  EXPECT_EQ(native.generation, 42);
  EXPECT_EQ(native.remark, "Frankfurt");
  // Shows that the normalised text is carried, not the prepared one.
  EXPECT_EQ(native.config, normalizeStartConfig(withAdapter));
  EXPECT_EQ(native.config.find("allowInsecure"), std::string::npos);
  EXPECT_EQ(native.config.find('\n'), std::string::npos);
  EXPECT_EQ(native.blockedApps, (std::vector<std::string>{"C:/Apps/Game.exe"}));
  EXPECT_EQ(native.bypassSubnets, (std::vector<std::string>{"10.0.0.0/8"}));
  EXPECT_FALSE(native.proxyOnly);
  // Not passed in by the caller; the function supplies this label itself.
  EXPECT_EQ(native.notificationDisconnectButtonName, "DISCONNECT");
  EXPECT_TRUE(native.nativeTun);

  const StartVlessArguments external = startVlessArguments(43, "Frankfurt", fallback, {}, {}, false);
  EXPECT_FALSE(external.nativeTun);
  // Empty lists arrive as absent values, not as empty vectors.
  EXPECT_EQ(external.blockedApps, std::nullopt);
  EXPECT_EQ(external.bypassSubnets, std::nullopt);

  EXPECT_TRUE(startVlessArguments(44, "Frankfurt", prepareCoreConfig(kServer, 0), {}, {}, true).proxyOnly);
}

TEST(StartVlessArguments, RefuseAConfigurationThatFailsTheChecks) {
  // An unreadable server configuration passes preparation unchanged and stops here.
  const std::string unreadable = prepareCoreConfig("{broken", 0);
  // Preparation ran outside this macro, so the expected exception has to come from
  // startVlessArguments.
  EXPECT_THROW(startVlessArguments(1, "x", unreadable, {}, {}, true), StartConfigError);
}

}  // namespace
}  // namespace orvantis::vpn
