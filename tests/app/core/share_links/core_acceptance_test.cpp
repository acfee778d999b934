// Generated configurations against the real core: v2ray checks each one the
// adapter translates, and one carries traffic through the adapter to a VLESS
// server. Reality, xhttp, grpc, httpupgrade and hysteria are beyond v2ray 4.34
// and so are not checked here.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/core/share_links/subscription_parser.h"
#include "tests/support/child_process_posix.h"
#include "tests/support/loopback_http_client.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/loopback_vless_server.h"
#include "tests/support/socks5_client.h"
#include "tools/xray-compat/config_translation.h"

namespace orvantis::links {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using orvantis::testing::RunToCompletion;

// SetUp demands this program, so a machine without it fails these tests rather than passing them
// unchecked.
constexpr const char* kV2ray = "/usr/bin/v2ray";

// Gives each test its own temporary folder for the configurations it writes, and removes the
// folder with everything in it afterwards.
class CoreAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    // `mkdtemp` replaces the six X characters in place, so it needs a writable string, and
    // `pattern` holds the real folder name only after the call.
    std::string pattern = (fs::temp_directory_path() / "share-links-core-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    ASSERT_TRUE(fs::exists(kV2ray));
  }
  void TearDown() override {
    std::error_code ignored;
    // The overload with an error code does not throw, so a failed cleanup does not fail the test.
    fs::remove_all(folder_, ignored);
  }

  // The counter keeps names apart within a test: config-1.json, then config-2.json. The stream is
  // a temporary that is closed at the end of its statement, so the file is complete before a child
  // process is given its path.
  fs::path Write(const Json& config) {
    const fs::path path = folder_ / ("config-" + std::to_string(++written_) + ".json");
    std::ofstream(path) << config.dump(2);
    return path;
  }

  // v2ray's own check of the configuration as the adapter would hand it over.
  ::testing::AssertionResult CoreAccepts(const std::string& config_text) {
    const Json translated = xray_compat::TranslateConfig(Json::parse(config_text));
    // `-test` only loads the configuration and exits, so no port is opened and no server is
    // contacted. A non-zero exit code is a refusal, and both output streams go into the message
    // because they hold the reason.
    const auto run = RunToCompletion({kV2ray, "-test", "-config", Write(translated).string()}, 20s);
    if (!run) return ::testing::AssertionFailure() << "v2ray -test did not finish";
    if (run->exit_code != 0) return ::testing::AssertionFailure() << run->out << run->err;
    return ::testing::AssertionSuccess();
  }

  fs::path folder_;
  int written_ = 0;
};

// Yields 15 links: four transports for each of vless and trojan make 8, then one with a flow, two
// vmess, two ss and two socks.
std::vector<std::string> LinksTheCoreRuns() {
  const std::string id = "b831381d-6324-4d53-ad4f-8cda48b30811";
  const std::vector<std::string> transports = {
      "type=tcp&security=none",
      "type=tcp&security=tls&sni=s.example&fp=chrome&alpn=h2,http/1.1",
      "type=ws&path=%2Fws&host=w.example&security=none",
      "type=ws&path=%2Fws&host=w.example&security=tls&sni=w.example",
  };
  std::vector<std::string> links;
  // Both protocols get the same query, so a refusal of only one of them points at its own settings
  // and not at the transport.
  for (const std::string& query : transports) {
    links.push_back("vless://" + id + "@203.0.113.10:443?encryption=none&" + query + "#vless");
    links.push_back("trojan://pw@203.0.113.11:443?" + query + "#trojan");
  }
  links.push_back("vless://" + id + "@v.example:443?security=tls&flow=xtls-rprx-vision&sni=v.example#vision");
  // vmess over tcp, ws, ws+tls (Base64 JSON).
  links.push_back(
      "vmess://eyJ2IjogMiwgInBzIjogInBsYWluIHRjcCIsICJhZGQiOiAiMTk4LjUxLjEwMC4yMCIsICJwb3J0IjogMTAwODYsICJpZCI6ICIwZj"
      "ZiNWE0ZS0zYzJkLTRiMWEtOWU4Zi03ZDZjNWI0YTNmMjEiLCAiYWlkIjogNCwgInNjeSI6ICJjaGFjaGEyMC1wb2x5MTMwNSIsICJuZXQiOiAi"
      "dGNwIiwgInR5cGUiOiAibm9uZSIsICJ0bHMiOiAiIn0");
  links.push_back(
      "vmess://eyJ2IjogIjIiLCAicHMiOiAi0KTRgNCw0L3RhtC40Y8g8J+Hq/Cfh7cgV1MiLCAiYWRkIjogImZyLmV4YW1wbGUub3JnIiwgInBvcnQi"
      "OiAiNDQzIiwgImlkIjogIjBmNmI1YTRlLTNjMmQtNGIxYS05ZThmLTdkNmM1YjRhM2YyMSIsICJhaWQiOiAiMCIsICJzY3kiOiAiYXV0byIsICJu"
      "ZXQiOiAid3MiLCAidHlwZSI6ICJub25lIiwgImhvc3QiOiAiZnIuZXhhbXBsZS5vcmciLCAicGF0aCI6ICIvdm0iLCAidGxzIjogInRscyIsICJz"
      "bmkiOiAiZnIuZXhhbXBsZS5vcmciLCAiYWxwbiI6ICJoMixodHRwLzEuMSIsICJmcCI6ICJjaHJvbWUifQ==");
  // Two layouts of the same scheme: here only the part before "@" is encoded, while in the next
  // link everything up to "#" is.
  links.push_back("ss://YWVzLTI1Ni1nY206czNjcjN0Py8-@198.51.100.7:8388#ss-aes");
  links.push_back("ss://Y2hhY2hhMjAtaWV0Zi1wb2x5MTMwNTpwQHNzOndvcmRAMTkyLjAuMi41Ojg0NDM=#ss-chacha");
  // One link with credentials and one without, as the settings must be valid in both cases.
  links.push_back("socks://dXNlcjpwYSBzcw==@192.0.2.9:1080#socks");
  links.push_back("socks://192.0.2.9:1080#socks-open");
  return links;
}

// The links go through the parser as one subscription, one per line, the way a user's list would.
TEST_F(CoreAcceptance, CoreAcceptsEveryConfigurationItCanRun) {
  std::string subscription;
  for (const std::string& link : LinksTheCoreRuns()) subscription += link + "\n";
  const auto entries = ParseSubscription(subscription);
  // Without this count, a link the parser dropped would simply go unchecked and the test would
  // still pass.
  ASSERT_EQ(entries.size(), LinksTheCoreRuns().size());
  for (const ShareLinkEntry& entry : entries) EXPECT_TRUE(CoreAccepts(entry.config)) << entry.url;
}

// The check above can fail: a configuration the core cannot load is refused.
TEST_F(CoreAcceptance, CoreRefusesABrokenConfiguration) {
  const auto entries = ParseSubscription("trojan://pw@203.0.113.11:443");
  ASSERT_EQ(entries.size(), 1u);
  Json broken = Json::parse(entries[0].config);
  // Only this field of a generated configuration changes, so the refusal can be put down to it.
  broken["outbounds"][0]["protocol"] = "no-such-protocol";
  EXPECT_FALSE(CoreAccepts(broken.dump()));
}

// A request passes from the SOCKS5 client to the adapter's local port, from there over VLESS to
// the loopback server, and on to the site. The exact body coming back shows that the address, port
// and user id of the link all reached the running configuration.
TEST_F(CoreAcceptance, GeneratedVlessConfigurationCarriesTraffic) {
  const std::string body = "through the generated configuration\n";
  orvantis::testing::LoopbackHttpServer site(body);
  orvantis::testing::LoopbackVlessServer server(folder_);
  ASSERT_TRUE(site.listening());
  ASSERT_TRUE(server.ready());
  const std::string link = std::string("vless://") + orvantis::testing::LoopbackVlessServer::kUserId +
                           "@127.0.0.1:" + std::to_string(server.port()) + "?type=tcp&security=none#loop";
  const auto entries = ParseSubscription(link);
  ASSERT_EQ(entries.size(), 1u);

  // Only the local port moves, so that parallel tests do not collide on 10807.
  Json config = Json::parse(entries[0].config);
  const std::uint16_t socks_port = orvantis::testing::FreeLoopbackPort();
  config["inbounds"][0]["port"] = socks_port;
  // The adapter's temporary folder is the test's own, so what it writes there goes away in
  // TearDown. As a local object, the process handle is destroyed before that removal.
  orvantis::testing::ChildProcess adapter({XRAY_COMPAT_PROGRAM, "-config", Write(config).string()},
                                          {"TMPDIR=" + folder_.string()});
  // A started process is not yet a listening one; connecting at once could be refused although the
  // configuration is right.
  ASSERT_TRUE(orvantis::testing::WaitForLoopbackListener(socks_port, 10s));

  std::string error;
  // The target is the site and not the VLESS server, which the client never names: only the
  // configuration knows the way there.
  const auto connection = orvantis::testing::Socks5Connect(socks_port, "127.0.0.1", site.port(), &error);
  ASSERT_TRUE(connection.valid()) << error;
  EXPECT_EQ(orvantis::testing::HttpGetBody(connection.get(), "/", "127.0.0.1:" + std::to_string(site.port())), body);
}

}  // namespace
}  // namespace orvantis::links
