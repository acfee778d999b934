// Proxy mode end to end on the real parts: the plugin library, the core (v2ray
// behind the xray adapter), a VLESS server and an HTTP server on loopback,
// and GNOME's proxy settings in a key file of the test's own.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "channel/status_event.h"
#include "tests/plugin/proxy_mode/proxy_session.h"
#include "tests/support/child_process_posix.h"
#include "tests/support/loopback_http_client.h"
#include "tests/support/socks5_client.h"

namespace orvantis::testing {
namespace {

using namespace std::chrono_literals;

// One environment per test program: the plugin's engine is process-wide and
// keeps the folders it saw first.
const std::filesystem::path& Root() {
  static const std::filesystem::path root = IsolateEnvironment("session");
  return root;
}

bool ShowsUsersOwnProxy() {
  // Only the keys listed in UsersOwnProxy are compared, and settings that cannot be read count as
  // a mismatch.
  const std::optional<platform::ProxySettings> current = platform::ReadSystemProxy();
  if (!current) return false;
  for (const auto& [key, value] : UsersOwnProxy()) {
    if (current->at(key) != value) return false;
  }
  return true;
}

bool PointsAt(std::uint16_t socksPort, std::uint16_t httpPort) {
  const std::optional<platform::ProxySettings> current = platform::ReadSystemProxy();
  // Values are compared in their stored text form: a string keeps its quotes, as in 'manual',
  // while a port is bare digits.
  return current && current->at("mode") == "'manual'" &&
         current->at("socks.port") == std::to_string(socksPort) &&
         current->at("http.port") == std::to_string(httpPort);
}

// Each call opens a new connection and so adds traffic to the counters. A failed connection gives
// nullopt, which never equals the expected page.
std::optional<std::string> FetchThroughSocks(std::uint16_t socksPort, std::uint16_t webPort) {
  std::string error;
  UniqueFd connection = Socks5Connect(socksPort, "127.0.0.1", webPort, &error);
  if (!connection.valid()) return std::nullopt;
  return HttpGetBody(connection.get(), "/", "127.0.0.1");
}

class ProxyModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Root();
    // The settings outlive a single test, and one test ends with a changed proxy on purpose, so
    // each begins by writing the user's own again.
    ASSERT_TRUE(platform::WriteSystemProxy(UsersOwnProxy()));
    ASSERT_TRUE(web.listening());
    ASSERT_TRUE(server.ready());
  }

  LoopbackHttpServer web{kPageBody};
  // Building this member calls Root(), so the environment is already isolated when SetUp writes
  // the proxy settings.
  LoopbackVlessServer server{Root() / "server"};
  std::uint16_t socksPort = FreeLoopbackPort();
  std::uint16_t httpPort = FreeLoopbackPort();
};

TEST_F(ProxyModeTest, CarriesTrafficCountsItAndGivesTheUsersProxyBack) {
  PluginSession session;
  ASSERT_TRUE(session.loaded());
  ASSERT_TRUE(session.Call("initializeVless", channel::Map{}).success);
  const int listen = session.host().Call("tessel_vless/status", "listen");
  ASSERT_TRUE(session.host().RunUntil([&] { return session.host().Answered(listen); }));

  const channel::Value start(channel::Map{{"config", ClientConfig(socksPort, httpPort, server.port())},
                                          {"remark", "loopback"},
                                          {"proxy_only", true},
                                          {"generation", std::int64_t{5}}});
  const channel::Envelope started = session.Call("startVless", start);
  ASSERT_TRUE(started.success) << started.code << ": " << started.message;

  // Success means serving: the system proxy already points at the core.
  EXPECT_TRUE(PointsAt(socksPort, httpPort));
  ASSERT_EQ(ConfigFilesIn(Root() / "runtime"), 1);
  // The folder is open to its owner alone (0700) and the files in it are readable and writable by
  // the owner alone (0600), so other users cannot read the configuration.
  EXPECT_EQ(std::filesystem::status(Root() / "runtime" / "tessel_vless").permissions(),
            std::filesystem::perms::owner_all);
  for (const auto& file : std::filesystem::directory_iterator(Root() / "runtime" / "tessel_vless")) {
    EXPECT_EQ(file.status().permissions(), std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_write);
  }
  // The plugin runs inside the test process, so its core is found under this pid. The pids are
  // kept because the check after the stop needs to know which processes to look for.
  const std::vector<pid_t> cores = CoreProcessesUnder(getpid());
  EXPECT_EQ(cores.size(), 2u);  // the adapter and its v2ray

  EXPECT_EQ(FetchThroughSocks(socksPort, web.port()), kPageBody);
  {
    UniqueFd connection = ConnectLoopback(httpPort);
    ASSERT_TRUE(connection.valid());
    // A plain HTTP proxy is asked with the full address as the request target, where the SOCKS
    // tunnel above needs only the path.
    const std::string target = "http://127.0.0.1:" + std::to_string(web.port()) + "/";
    EXPECT_EQ(HttpGetBody(connection.get(), target, "127.0.0.1"), kPageBody);
  }

  // Status events carry the generation and counters that grow with traffic.
  auto lastSample = [&]() -> std::optional<channel::StatusEvent> {
    const auto events = session.host().Events("tessel_vless/status");
    if (events.empty()) return std::nullopt;
    return channel::ParseStatusEvent(events.back());
  };
  std::int64_t firstDownlink = 0;
  ASSERT_TRUE(session.host().RunUntil([&] {
    const auto sample = lastSample();
    if (!sample || !sample->connected || sample->downlinkTotal <= 0) return false;
    // Overwritten on each try, so in the end it holds the total of the very sample that was
    // accepted. The second fetch must then push the total above it.
    firstDownlink = sample->downlinkTotal;
    return sample->uplinkTotal > 0 && sample->generation == 5;
  }, 20s));
  EXPECT_EQ(FetchThroughSocks(socksPort, web.port()), kPageBody);
  EXPECT_TRUE(session.host().RunUntil([&] {
    const auto sample = lastSample();
    return sample && sample->downlinkTotal > firstDownlink;
  }, 20s));

  const channel::Envelope stopped = session.Call("stopVless");
  ASSERT_TRUE(stopped.success);
  // The status event is waited for separately, so the test does not depend on it coming before the
  // answer to stopVless. It still carries generation 5 of the start it ends.
  EXPECT_TRUE(session.host().RunUntil([&] {
    const auto sample = lastSample();
    return sample && *sample == channel::IdleStatus(false, 5);
  }));
  EXPECT_TRUE(WaitUntil([&] {
    for (pid_t core : cores) {
      if (ProcessIsRunning(core)) return false;
    }
    return true;
  }, 10s));
  EXPECT_EQ(ConfigFilesIn(Root() / "runtime"), 0);
  EXPECT_TRUE(ShowsUsersOwnProxy());
}

TEST_F(ProxyModeTest, ACrashTakesTheCoreAlongAndTheNextStartGivesTheProxyBack) {
  ChildProcess holder({ORVANTIS_CONNECTION_HOLDER, ClientConfig(socksPort, httpPort, server.port())});
  ASSERT_TRUE(holder.started());
  ASSERT_TRUE(WaitUntil([&] { return PointsAt(socksPort, httpPort); }, 30s));
  const std::vector<pid_t> cores = CoreProcessesUnder(holder.pid());
  ASSERT_EQ(cores.size(), 2u);

  ASSERT_TRUE(holder.Signal(SIGKILL));
  ASSERT_TRUE(holder.WaitForExit(10s));
  EXPECT_TRUE(WaitUntil([&] {
    for (pid_t core : cores) {
      if (ProcessIsRunning(core)) return false;
    }
    return true;
  }, 10s));
  // The crash left the proxy pointing at the dead core and its configuration behind.
  EXPECT_TRUE(PointsAt(socksPort, httpPort));
  EXPECT_EQ(ConfigFilesIn(Root() / "runtime"), 1);

  PluginSession next;  // the next start of the application
  ASSERT_TRUE(next.loaded());
  EXPECT_TRUE(ShowsUsersOwnProxy());
  EXPECT_EQ(ConfigFilesIn(Root() / "runtime"), 0);
}

TEST_F(ProxyModeTest, ACoreThatDiesIsReportedOnceAndTheUsersProxyComesBack) {
  PluginSession session;
  const int listen = session.host().Call("tessel_vless/status", "listen");
  ASSERT_TRUE(session.host().RunUntil([&] { return session.host().Answered(listen); }));
  const channel::Value start(channel::Map{{"config", ClientConfig(socksPort, httpPort, server.port())},
                                          {"remark", "loopback"},
                                          {"proxy_only", true},
                                          {"generation", std::int64_t{8}}});
  ASSERT_TRUE(session.Call("startVless", start).success);
  auto events = [&] {
    std::vector<channel::StatusEvent> parsed;
    for (const channel::Value& value : session.host().Events("tessel_vless/status")) {
      if (auto event = channel::ParseStatusEvent(value)) parsed.push_back(*event);
    }
    return parsed;
  };
  // back() needs at least one event, which is why the subscription is answered first: it delivers
  // the current status.
  ASSERT_TRUE(session.host().RunUntil([&] { return events().back().connected; }, 20s));
  const std::vector<pid_t> cores = CoreProcessesUnder(getpid());
  ASSERT_EQ(cores.size(), 2u);

  // The core's whole process group, as a crash or the OOM killer would.
  ASSERT_EQ(kill(-cores.front(), SIGKILL), 0);
  ASSERT_TRUE(session.host().RunUntil([&] { return !events().back().connected; }, 20s));
  EXPECT_EQ(events().back(), channel::IdleStatus(false, 8));
  // Checked without waiting: by the time the loss is reported, the proxy must be back and the
  // configuration file gone.
  EXPECT_TRUE(ShowsUsersOwnProxy());
  EXPECT_EQ(ConfigFilesIn(Root() / "runtime"), 0);
  const std::vector<channel::StatusEvent> seen = events();
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const auto& e) { return !e.connected; }), 2)
      << "the one at subscription and the one for the loss";

  // The application's recovery connects again.
  ASSERT_TRUE(session.Call("startVless", start).success);
  EXPECT_TRUE(PointsAt(socksPort, httpPort));
  EXPECT_EQ(FetchThroughSocks(socksPort, web.port()), kPageBody);
  ASSERT_TRUE(session.Call("stopVless").success);
  EXPECT_TRUE(ShowsUsersOwnProxy());
}

TEST_F(ProxyModeTest, AConfigurationFolderOthersCanReachRefusesTheStartAndSaysWhy) {
  const std::filesystem::path folder = Root() / "runtime" / "tessel_vless";
  std::filesystem::create_directories(folder);
  // Opened to everyone before the start, so the plugin meets a folder that already exists with
  // permissions that are too wide.
  std::filesystem::permissions(folder, std::filesystem::perms::all);
  PluginSession session;
  const channel::Envelope started =
      session.Call("startVless", channel::Map{{"config", ClientConfig(socksPort, httpPort, server.port())},
                                              {"remark", "loopback"},
                                              {"proxy_only", true}});
  // Put back ahead of the checks, because the folder is shared with the other tests in this
  // program.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);

  EXPECT_FALSE(started.success);
  EXPECT_EQ(started.code, "START_FAILED");
  EXPECT_EQ(started.message, "Папка настроек ядра доступна другим пользователям: " + folder.string());
  // The refusal leaves no core process behind, and the system proxy is still the user's.
  EXPECT_TRUE(CoreProcessesUnder(getpid()).empty());
  EXPECT_TRUE(ShowsUsersOwnProxy());
}

TEST_F(ProxyModeTest, AProxyTheUserChangedMeanwhileIsLeftAlone) {
  PluginSession session;
  const channel::Value start(channel::Map{{"config", ClientConfig(socksPort, httpPort, server.port())},
                                          {"remark", "loopback"},
                                          {"proxy_only", true}});
  ASSERT_TRUE(session.Call("startVless", start).success);
  platform::ProxySettings changed = UsersOwnProxy();
  // One differing value is enough for the settings to no longer be those the plugin wrote, so the
  // stop must not write the remembered proxy over them.
  changed["http.host"] = "'192.0.2.7'";
  ASSERT_TRUE(platform::WriteSystemProxy(changed));
  ASSERT_TRUE(session.Call("stopVless").success);
  EXPECT_EQ(platform::ReadSystemProxy()->at("http.host"), "'192.0.2.7'");
}

}  // namespace
}  // namespace orvantis::testing
