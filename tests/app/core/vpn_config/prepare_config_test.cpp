// Whole configurations in, whole configurations out: each row names a server
// configuration and the configuration expected from it under fixtures/.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/vpn_config/prepare_config.h"

namespace orvantis::vpn {
namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(ORVANTIS_VPN_CONFIG_FIXTURES_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << "missing fixture " << name;
  return text.str();
}

struct Row {
  const char* input;
  int shift;
  bool tunnel;
  NativeTunOptions nativeTun;
  const char* expected;
};

NativeTunOptions adapter(std::vector<std::string> directApps, bool killSwitchOn,
                                std::optional<std::string> serverIp) {
  NativeTunOptions options;
  options.enabled = true;
  options.directApps = std::move(directApps);
  options.killSwitchOn = killSwitchOn;
  options.serverIp = std::move(serverIp);
  return options;
}

TEST(PrepareWindowsConfig, TurnsEachServerConfigurationIntoTheExpectedOne) {
  const Row rows[] = {
      // Ports stay, the HTTP inbound and our sections are added.
      {"server-name.json", 0, false, {}, "proxy-shift-0.json"},
      // SOCKS, HTTP and API all move by the shift.
      {"server-name.json", 30, false, {}, "proxy-shift-30.json"},
      // A server's HTTP inbounds, wide listeners, log, api, stats and policy give way to ours.
      {"server-exposed.json", 10, false, {}, "exposed-shift-10.json"},
      // Tunnel without the adapter (the fallback): the IPv4 server goes direct by "ip".
      {"server-ipv4.json", 0, true, {}, "tunnel-ipv4.json"},
      // The adapter with a server name resolved beforehand; duplicate and invalid programs collapse.
      {"server-name.json", 20, true,
       adapter({" C:\\Apps\\Game.exe ", "c:/apps/GAME.EXE", "D:/tools/../evil.exe", "C:/Apps/Chat.exe"}, false,
               "198.51.100.4"),
       "native-tun-name.json"},
      // Kill switch on: programs are ignored; leftovers of an earlier adapter are replaced.
      {"server-leftovers.json", 0, true, adapter({"C:/Apps/Game.exe"}, true, std::nullopt),
       "native-tun-kill-switch.json"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.input) + " -> " + row.expected);
    const std::string prepared = prepareCoreConfig(fixture(row.input), row.shift, row.tunnel, row.nativeTun);
    // Re-encoding the expected file gives the exact text, key order included.
    EXPECT_EQ(prepared, nlohmann::ordered_json::parse(fixture(row.expected)).dump(2));
  }
}

TEST(PrepareWindowsConfig, ReturnsTextThatIsNoJsonObjectUnchanged) {
  for (const std::string text : {"", "not json {", "[1, 2]", "\"text\"", "{\"inbounds\": [}"}) {
    EXPECT_EQ(prepareCoreConfig(text, 30, true, adapter({}, false, std::nullopt)), text);
  }
}

TEST(PrepareWindowsConfig, ResolvedAddressIsPinnedOnlyForAServerName) {
  // An IPv4 server needs no hosts entry; a resolved value that is no IPv4 address is not used.
  const struct {
    const char* input;
    const char* serverIp;
  } rows[] = {{"server-ipv4.json", "198.51.100.4"}, {"server-name.json", "2001:db8::1"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    const std::string prepared = prepareCoreConfig(fixture(row.input), 0, true, adapter({}, false, row.serverIp));
    EXPECT_EQ(nlohmann::ordered_json::parse(prepared)["dns"],
              nlohmann::ordered_json::parse(R"({"servers": ["1.1.1.1", "8.8.8.8"], "queryStrategy": "UseIPv4"})"));
  }
}

}  // namespace
}  // namespace orvantis::vpn
