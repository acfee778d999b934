// Proxy mode end to end under Wine on the real plugin DLL: the stand-in core
// `xray.exe` next to it (the real core cannot run under Wine), an HTTP server
// on loopback, and the prefix's real WinINet settings and registry.

// Winsock before windows.h, which the Toolhelp header needs first.
#include <winsock2.h>
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "channel/status_event.h"
#include "plugin/platform/known_folders.h"
#include "plugin/platform/loopback_ports.h"
#include "plugin/platform/system_proxy.h"
#include "tests/plugin/windows/internet_settings_snapshot.h"
#include "tests/plugin/windows/plugin_session.h"
#include "tests/support/win/loopback_http_client.h"
#include "tests/support/win/loopback_http_server.h"

namespace orvantis::testing {
namespace {

using namespace std::chrono_literals;

constexpr char kPageBody[] = "через туннель";

// Runs until `done` holds or `timeout` passes, checking every 100 ms.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  // The condition is tested before the clock, so it is checked at least once even with a zero
  // timeout. Sleep blocks this thread and does not run the test host, so conditions that wait for
  // host events belong in RunUntil instead.
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    Sleep(100);
  }
  return true;
}

// The temporary folder of this program's own, set before the plugin is
// loaded: the engine and the cores it starts all see it. Wine's known-folder
// lookup ignores a changed LOCALAPPDATA, so the proxy backup is looked after
// by the test instead.
const std::filesystem::path& TempRoot() {
  // The static runs its initializer once, on the first call. It reads the temporary folder before
  // redirecting TMP and TEMP; doing this again would nest one folder in the other. The process id
  // keeps parallel runs apart, and the folder itself is created in SetUp.
  static const std::filesystem::path root = [] {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("orvantis-proxy-mode-" + std::to_string(GetCurrentProcessId()));
    SetEnvironmentVariableW(L"TMP", folder.c_str());
    SetEnvironmentVariableW(L"TEMP", folder.c_str());
    return folder;
  }();
  return root;
}

int ConfigFiles() {
  int count = 0;
  std::error_code error;
  // The error code overloads keep a missing folder from throwing: the loop is skipped and the
  // count is 0. That is also why the step uses increment(error) and not ++.
  for (std::filesystem::directory_iterator it(TempRoot() / "tessel_vless", error), end; !error && it != end;
       it.increment(error)) {
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test.
    if (it->path().filename().string().rfind("xray_config_", 0) == 0) ++count;
  }
  return count;
}

// Running xray.exe processes this program started (the core and its queries).
int CoreProcesses() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  // -1 satisfies neither the check for at least one process nor the wait for exactly none, so a
  // failed snapshot cannot pass for a result.
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is filled in beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    // The plugin DLL runs inside this program, so the cores it starts have this process as their
    // parent; an xray.exe started by anything else is not counted.
    if (entry.th32ParentProcessID == GetCurrentProcessId() && _wcsicmp(entry.szExeFile, L"xray.exe") == 0) {
      ++count;
    }
  }
  CloseHandle(snapshot);
  return count;
}

platform::ProxySettings UsersOwnProxy() {
  // The flags are 1 | 2, written as "3". The same server and bypass list appear both as connection
  // options and as registry values, because Windows and Wine keep them in different places.
  return {{"flags", std::to_string(PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY)},
          {"server", "10.0.0.5:3128"},
          {"bypass", "<local>"},
          {"autoconfig", ""},
          {"registry.ProxyEnable", "1"},
          {"registry.ProxyServer", "10.0.0.5:3128"},
          {"registry.ProxyOverride", "<local>"}};
}

std::string ClientConfig(std::uint16_t socksPort, std::uint16_t httpPort) {
  // The raw string is broken twice to insert the ports as bare JSON numbers. The test later
  // expects the system proxy to follow these two inbounds: http and https on the second port,
  // socks on the first.
  return R"({
  "log": {"loglevel": "warning"},
  "inbounds": [
    {"tag": "in_proxy", "listen": "127.0.0.1", "port": )" +
         std::to_string(socksPort) + R"(, "protocol": "socks",
     "settings": {"udp": true}, "sniffing": {"enabled": true, "destOverride": ["http", "tls"]}},
    {"tag": "in_http", "listen": "127.0.0.1", "port": )" +
         std::to_string(httpPort) + R"(, "protocol": "http", "settings": {}}
  ],
  "outbounds": [
    {"tag": "proxy", "protocol": "vless",
     "settings": {"vnext": [{"address": "127.0.0.1", "port": 9,
       "users": [{"id": "5f0c1d3e-8a41-4b7e-9d2a-6c3b1e7f4a90", "encryption": "none"}]}]},
     "streamSettings": {"network": "tcp", "security": "none"}},
    {"tag": "direct", "protocol": "freedom"}
  ],
  "routing": {"domainStrategy": "AsIs", "rules": []}
})";
}

// Plays a user who already has a proxy of their own: SetUp installs it and remembers how the
// system reports it, the test must end with the same settings, and the teardown puts the machine's
// real state back.
class ProxyModeWin : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(TempRoot());
    const std::optional<std::filesystem::path> base = platform::LocalAppDataFolder();
    ASSERT_TRUE(base);
    backupFile_ = *base / "orvantis" / "system-proxy.backup";
    // The optional stays empty when there is no backup file, which keeps a missing file distinct
    // from an empty one when TearDown restores it.
    std::ifstream in(backupFile_, std::ios::binary);
    if (in) previousBackup_.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // This must come before the plugin is started, so that there is a user's proxy for it to
    // replace and give back.
    ASSERT_TRUE(platform::WriteSystemProxy(UsersOwnProxy()));
    // The settings are read back instead of reusing UsersOwnProxy, so the final comparison is
    // between two readings of the system.
    users_ = platform::ReadSystemProxy();
    ASSERT_TRUE(web_.listening());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(TempRoot(), ignored);
    // Whatever the test left is removed first; the earlier backup is then rewritten if there was
    // one.
    std::filesystem::remove(backupFile_, ignored);
    if (previousBackup_) std::ofstream(backupFile_, std::ios::binary) << *previousBackup_;
  }

  // Declared first so that it is built before SetUp changes the proxy and destroyed after the
  // other members, once TearDown is done.
  InternetSettingsSnapshot saved_;
  std::filesystem::path backupFile_;
  std::optional<std::string> previousBackup_;
  std::optional<platform::ProxySettings> users_;
  LoopbackHttpServer web_{kPageBody};
  // Both ports are chosen once per test, so the config, the expected proxy string and the
  // connections agree on them.
  std::uint16_t socksPort_ = FreeLoopbackPort();
  std::uint16_t httpPort_ = FreeLoopbackPort();
};

TEST_F(ProxyModeWin, CarriesTrafficCountsItAndGivesTheUsersProxyBack) {
  // Created in the body, after SetUp has redirected the temporary folder, and destroyed before
  // TearDown deletes that folder.
  PluginSession session;
  ASSERT_TRUE(session.loaded());
  ASSERT_TRUE(session.Call("initializeVless", channel::Map{}).success);
  EXPECT_EQ(session.Call("getCoreVersion").result, channel::Value("1.8.0"));
  // Listening begins before the start call, so the events of this run have a subscriber from the
  // outset.
  const int listen = session.host().Call("tessel_vless/status", "listen");
  ASSERT_TRUE(session.host().RunUntil([&] { return session.host().Answered(listen); }));

  const channel::Value start(channel::Map{{"config", ClientConfig(socksPort_, httpPort_)},
                                          {"remark", "loopback"},
                                          {"proxy_only", true},
                                          {"generation", std::int64_t{7}}});
  const channel::Envelope started = session.Call("startVless", start);
  ASSERT_TRUE(started.success) << started.code << ": " << started.message;

  // Success means serving: the system proxy already points at the core.
  EXPECT_EQ(platform::ReadSystemProxy()->at("registry.ProxyServer"),
            "http=127.0.0.1:" + std::to_string(httpPort_) + ";https=127.0.0.1:" + std::to_string(httpPort_) +
                ";socks=127.0.0.1:" + std::to_string(socksPort_));
  // The backup must exist while the system proxy is replaced and be gone again after the stop,
  // which the last check confirms.
  EXPECT_TRUE(std::filesystem::exists(backupFile_));
  EXPECT_EQ(ConfigFiles(), 1);
  // At least one, not exactly one: a query to the core runs as another xray.exe and may be alive
  // at this moment.
  EXPECT_GE(CoreProcesses(), 1);

  {
    UniqueSocket tunnel = Socks5Connect(socksPort_, "127.0.0.1", web_.port());
    ASSERT_TRUE(tunnel.valid());
    EXPECT_EQ(HttpGetBody(tunnel.get(), "/", "127.0.0.1"), kPageBody);
  }
  {
    UniqueSocket proxy = ConnectLoopback(httpPort_);
    ASSERT_TRUE(proxy.valid());
    // An HTTP proxy learns the destination from a full URL in the request line, whereas SOCKS got
    // it in the handshake and needs just the path. The server should still see "/via-http" alone.
    const std::string target = "http://127.0.0.1:" + std::to_string(web_.port()) + "/via-http";
    EXPECT_EQ(HttpGetBody(proxy.get(), target, "127.0.0.1"), kPageBody);
  }
  EXPECT_EQ(web_.requestLines(), (std::vector<std::string>{"GET / HTTP/1.1", "GET /via-http HTTP/1.1"}));

  // Status events carry the generation and counters that grow with traffic.
  auto lastSample = [&]() -> std::optional<channel::StatusEvent> {
    const auto events = session.host().Events("tessel_vless/status");
    if (events.empty()) return std::nullopt;
    // Just the newest event counts, so a condition built on this is judged against the current
    // state and not an older sample.
    return channel::ParseStatusEvent(events.back());
  };
  std::int64_t firstUplink = 0;
  std::int64_t firstDownlink = 0;
  // The totals are overwritten by each sample of generation 7 until both are above zero in the
  // same one; that sample becomes the baseline for the growth check.
  ASSERT_TRUE(session.host().RunUntil([&] {
    const auto sample = lastSample();
    if (!sample || !sample->connected || sample->generation != 7) return false;
    firstUplink = sample->uplinkTotal;
    firstDownlink = sample->downlinkTotal;
    return firstUplink > 0 && firstDownlink > 0;
  }, 30s));
  {
    // A second request supplies fresh traffic, since the next wait needs both totals strictly
    // above the baseline.
    UniqueSocket tunnel = Socks5Connect(socksPort_, "127.0.0.1", web_.port());
    ASSERT_TRUE(tunnel.valid());
    EXPECT_EQ(HttpGetBody(tunnel.get(), "/again", "127.0.0.1"), kPageBody);
  }
  EXPECT_TRUE(session.host().RunUntil([&] {
    const auto sample = lastSample();
    return sample && sample->uplinkTotal > firstUplink && sample->downlinkTotal > firstDownlink;
  }, 30s));

  const channel::Envelope stopped = session.Call("stopVless");
  ASSERT_TRUE(stopped.success);
  EXPECT_TRUE(session.host().RunUntil([&] {
    const auto sample = lastSample();
    // The whole event is compared, so the idle status must still carry generation 7 with nothing
    // left over from the connection.
    return sample && *sample == channel::IdleStatus(false, 7);
  }));
  // Process ends are not instantaneous, so this polls; the port checks come after it, when no core
  // is left that could still accept.
  EXPECT_TRUE(WaitUntil([] { return CoreProcesses() == 0; }, 10s));
  EXPECT_FALSE(platform::AcceptsConnections(socksPort_, 500ms));
  EXPECT_FALSE(platform::AcceptsConnections(httpPort_, 500ms));
  EXPECT_EQ(ConfigFiles(), 0);
  EXPECT_EQ(platform::ReadSystemProxy(), users_);
  EXPECT_FALSE(std::filesystem::exists(backupFile_));
}

}  // namespace
}  // namespace orvantis::testing
