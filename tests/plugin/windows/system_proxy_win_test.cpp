// The system proxy on the test prefix's real WinINet and registry: what the
// plugin writes is what the registry, WinINet and WinINet's programs see, and
// the guard gives the user's own settings back exactly.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "plugin/engine/system_proxy_guard.h"
#include "plugin/platform/known_folders.h"
#include "plugin/platform/system_proxy.h"
#include "tests/plugin/windows/internet_settings_snapshot.h"
#include "tests/support/win/loopback_http_server.h"

namespace orvantis::testing {
namespace {

using engine::SystemProxyGuard;

// Each proxy value stands twice, once under its plain key and once under "registry.", and the two
// agree; tests that change one change its twin with it. The flags are PROXY_TYPE_DIRECT |
// PROXY_TYPE_PROXY, 1 | 2, so the text is "3".
platform::ProxySettings UsersOwnProxy() {
  return {{"flags", std::to_string(PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY)},
          {"server", "10.0.0.5:3128"},
          {"bypass", "<local>;*.corp.example"},
          {"autoconfig", ""},
          {"registry.ProxyEnable", "1"},
          {"registry.ProxyServer", "10.0.0.5:3128"},
          {"registry.ProxyOverride", "<local>;*.corp.example"}};
}

// WinINet's own view of the proxy programs use: access type and proxy list.
std::pair<DWORD, std::string> WinInetProxy() {
  // WinINet puts the structure at the front of the buffer and the strings it points to behind it,
  // so the room must cover both, and the proxy list is copied out before the buffer goes.
  std::vector<BYTE> buffer(16384);
  DWORD size = static_cast<DWORD>(buffer.size());
  // A failed query answers access type 0, which no case expects, so it shows up as a failed
  // comparison.
  if (!InternetQueryOptionA(nullptr, INTERNET_OPTION_PROXY, buffer.data(), &size)) return {0, ""};
  const auto* info = reinterpret_cast<const INTERNET_PROXY_INFO*>(buffer.data());
  // The pointer may be null when no proxy is set, and a std::string must not be built from null.
  // The cast is needed because the field's declared character type may be wide, while the A call
  // fills in narrow text.
  return {info->dwAccessType, info->lpszProxy != nullptr ? reinterpret_cast<const char*>(info->lpszProxy) : ""};
}

class SystemProxyWin : public ::testing::Test {
 protected:
  // The error code overload keeps a folder that cannot be removed from throwing; tests that make
  // no guard have no folder at all.
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Declared first, so it is built before a test body writes a setting and destroyed after
  // TearDown and the other members.
  InternetSettingsSnapshot saved_;
  // The process id keeps two runs at the same time apart. The fixture does not create the folder,
  // so the guard has to before its backup can appear there.
  const std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("orvantis-proxy-" + std::to_string(GetCurrentProcessId()));
  const std::filesystem::path backupFile_ = folder_ / "system-proxy.backup";
};

TEST_F(SystemProxyWin, WrittenSettingsReachTheRegistryAndWinInetAndReadBackStably) {
  struct Case {
    const char* name;
    platform::ProxySettings settings;
    // An empty enable or server means the registry value must be absent; an empty override means
    // it is not compared.
    std::optional<RegistryValue> enable, server, override;
    DWORD access;
    std::string proxyPart;  // WinINet's proxy list holds this
  };
  // LocalProxySettings takes the SOCKS port first and the HTTP port second: 1080 ends up in the
  // socks entry, 8080 in both http and https.
  const std::string ours = "http=127.0.0.1:8080;https=127.0.0.1:8080;socks=127.0.0.1:1080";
  const Case cases[] = {
      {"the user's proxy", UsersOwnProxy(), DwordValue(1), TextValue(L"10.0.0.5:3128"),
       TextValue(L"<local>;*.corp.example"), INTERNET_OPEN_TYPE_PROXY, "10.0.0.5:3128"},
      {"ours", platform::LocalProxySettings(1080, 8080), DwordValue(1),
       TextValue(std::wstring(ours.begin(), ours.end())), std::nullopt, INTERNET_OPEN_TYPE_PROXY,
       "127.0.0.1:8080"},
      {"direct", {{"flags", std::to_string(PROXY_TYPE_DIRECT)}, {"registry.ProxyEnable", "0"}}, DwordValue(0),
       std::nullopt, std::nullopt, INTERNET_OPEN_TYPE_DIRECT, ""},
  };
  // The order matters: "direct" comes after two cases that wrote ProxyServer, so finding none
  // there shows that a value missing from the settings is deleted and not left over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(platform::WriteSystemProxy(c.settings));
    EXPECT_EQ(ReadRegistryValue(kInternetSettingsKey, L"ProxyEnable"), c.enable);
    EXPECT_EQ(ReadRegistryValue(kInternetSettingsKey, L"ProxyServer"), c.server);
    if (c.override) {
      EXPECT_EQ(ReadRegistryValue(kInternetSettingsKey, L"ProxyOverride"), c.override);
    }
    const auto [access, proxy] = WinInetProxy();
    EXPECT_EQ(access, c.access);
    // For "direct" the part is empty and is found in whatever text comes back, so there the access
    // type alone decides.
    EXPECT_NE(proxy.find(c.proxyPart), std::string::npos) << proxy;

    // What is read can be written back unchanged: the guard restores this way.
    const std::optional<platform::ProxySettings> read = platform::ReadSystemProxy();
    ASSERT_TRUE(read);
    // Only the "registry." keys are compared with what was written. A key missing from the read
    // makes at() throw, which also fails the test.
    for (const auto& [key, value] : c.settings) {
      if (key.rfind("registry.", 0) == 0) {
        EXPECT_EQ(read->at(key), value) << key;
      }
    }
    ASSERT_TRUE(platform::WriteSystemProxy(*read));
    EXPECT_EQ(platform::ReadSystemProxy(), read);
  }
}

TEST_F(SystemProxyWin, ProgramsUsingWinInetGoThroughOurHttpInbound) {
  LoopbackHttpServer inbound("через прокси");
  ASSERT_TRUE(inbound.listening());
  // Only the HTTP port has a listener behind it; the SOCKS port is just a number here.
  platform::ProxySettings settings = platform::LocalProxySettings(1080, inbound.port());
  // Without the usual loopback bypass, so the request below must take the
  // proxy; a WinINet that ignored it would only reach a closed loopback port.
  settings["bypass"] = settings["registry.ProxyOverride"] = "<-loopback>";
  ASSERT_TRUE(platform::WriteSystemProxy(settings));

  // PRECONFIG makes the session take its proxy from the system settings, which is what ties this
  // request to the write above.
  HINTERNET session = InternetOpenW(L"orvantis-test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  ASSERT_NE(session, nullptr);
  // RELOAD keeps a cached page from answering in place of the inbound.
  HINTERNET request = InternetOpenUrlW(session, L"http://127.0.0.2:9/page", nullptr, 0,
                                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
  std::string body;
  // A request that could not be opened leaves the body empty, so the comparison below reports it
  // and the session is still closed.
  if (request != nullptr) {
    char buffer[1024];
    DWORD count = 0;
    while (InternetReadFile(request, buffer, sizeof buffer, &count) && count > 0) body.append(buffer, count);
    InternetCloseHandle(request);
  }
  InternetCloseHandle(session);
  EXPECT_EQ(body, "через прокси");
  // The full URL in the request line is the form a client sends to a proxy; a direct request would
  // read "GET /page". The exact list also shows that only one request arrived.
  EXPECT_EQ(inbound.requestLines(), std::vector<std::string>{"GET http://127.0.0.2:9/page HTTP/1.1"});
}

TEST_F(SystemProxyWin, TheGuardPointsAtUsAndGivesTheUsersProxyBackExactly) {
  ASSERT_TRUE(platform::WriteSystemProxy(UsersOwnProxy()));
  // The yardstick is what the system reads back and not UsersOwnProxy() itself, so extra keys or
  // another spelling in the read do not disturb the comparison after Restore.
  const std::optional<platform::ProxySettings> users = platform::ReadSystemProxy();
  ASSERT_TRUE(users);

  SystemProxyGuard guard(backupFile_);
  ASSERT_EQ(guard.PointAt(1080, 8080), SystemProxyGuard::Result::kSet);
  EXPECT_TRUE(std::filesystem::exists(backupFile_));
  EXPECT_EQ(platform::ReadSystemProxy()->at("registry.ProxyServer"),
            "http=127.0.0.1:8080;https=127.0.0.1:8080;socks=127.0.0.1:1080");

  EXPECT_TRUE(guard.Restore());
  EXPECT_EQ(platform::ReadSystemProxy(), users);
  EXPECT_FALSE(std::filesystem::exists(backupFile_));
  // The first Restore used up the backup, so the second has nothing to work from, reports false
  // and must leave the settings as they are.
  EXPECT_FALSE(guard.Restore());  // nothing left to give back
  EXPECT_EQ(platform::ReadSystemProxy(), users);
}

TEST_F(SystemProxyWin, AChangeCutShortHalfWayIsStillGivenBack) {
  ASSERT_TRUE(platform::WriteSystemProxy(UsersOwnProxy()));
  const std::optional<platform::ProxySettings> users = platform::ReadSystemProxy();
  ASSERT_TRUE(users);
  SystemProxyGuard guard(backupFile_);
  ASSERT_EQ(guard.PointAt(1080, 8080), SystemProxyGuard::Result::kSet);
  // A run killed between two writes: one value is the user's again, the rest still ours.
  platform::ProxySettings mixed = *platform::ReadSystemProxy();
  // Restore therefore has to judge value by value: one that equals the user's counts as already
  // given back, while a value that is neither the user's nor ours makes it step aside, as
  // AProxyTheUserChangedMeanwhileIsLeftAlone shows.
  mixed["registry.ProxyServer"] = users->at("registry.ProxyServer");
  ASSERT_TRUE(platform::WriteSystemProxy(mixed));

  EXPECT_TRUE(guard.Restore());
  EXPECT_EQ(platform::ReadSystemProxy(), users);
}

TEST_F(SystemProxyWin, LongValuesAreReadWhole) {
  struct Stored {
    const char* what;
    const wchar_t* name;
    std::wstring text;
    bool terminated;
  };
  // The first two cases take the same 4096 bytes: 2047 characters with a terminator and 2048
  // without, at two bytes each. The third has 6010 characters.
  const Stored cases[] = {
      {"just under the old limit", L"ProxyOverride", std::wstring(2047, L'a'), true},
      {"the old buffer's size without a terminator", L"ProxyServer", std::wstring(2048, L'b'), false},
      {"a long exception list", L"ProxyOverride", std::wstring(6000, L'c') + L";*.example", true},
  };
  for (const Stored& c : cases) {
    SCOPED_TRACE(c.what);
    RegistryValue value = TextValue(c.text);
    // TextValue's bytes end with the terminator; cutting one wchar_t leaves a value that a reader
    // must not take for a terminated string.
    if (!c.terminated) value.bytes.resize(value.bytes.size() - sizeof(wchar_t));
    // Written straight to the registry, so the length and the missing terminator reach the reader
    // as they stand here.
    WriteRegistryValue(kInternetSettingsKey, c.name, value);

    const std::optional<platform::ProxySettings> read = platform::ReadSystemProxy();
    ASSERT_TRUE(read);
    // Comparing with a std::wstring compares the text; two plain pointers would compare addresses.
    const std::string key = c.name == std::wstring(L"ProxyServer") ? "registry.ProxyServer" : "registry.ProxyOverride";
    // Narrowing character by character is right only because these texts are plain ASCII.
    EXPECT_EQ(read->at(key), std::string(c.text.begin(), c.text.end()));
  }
}

TEST_F(SystemProxyWin, TheGuardGivesBackAUsersLongExceptionListWhole) {
  platform::ProxySettings users = UsersOwnProxy();
  users["bypass"] = users["registry.ProxyOverride"] = std::string(5000, 'x') + ";<local>";
  ASSERT_TRUE(platform::WriteSystemProxy(users));
  const std::optional<platform::ProxySettings> before = platform::ReadSystemProxy();
  ASSERT_TRUE(before);
  // Checks first that all 5008 characters were stored. Without this, two equally shortened reads
  // would compare equal at the end.
  ASSERT_EQ(before->at("registry.ProxyOverride"), users["registry.ProxyOverride"]);

  SystemProxyGuard guard(backupFile_);
  ASSERT_EQ(guard.PointAt(1080, 8080), SystemProxyGuard::Result::kSet);
  EXPECT_TRUE(guard.Restore());
  EXPECT_EQ(platform::ReadSystemProxy(), before);
}

TEST_F(SystemProxyWin, AProxyTheUserChangedMeanwhileIsLeftAlone) {
  ASSERT_TRUE(platform::WriteSystemProxy(UsersOwnProxy()));
  SystemProxyGuard guard(backupFile_);
  ASSERT_EQ(guard.PointAt(1080, 8080), SystemProxyGuard::Result::kSet);
  platform::ProxySettings changed = UsersOwnProxy();
  // The new server is neither the one in the backup nor ours, which is how Restore can tell that
  // someone else has been at the settings.
  changed["server"] = changed["registry.ProxyServer"] = "192.0.2.7:8080";
  ASSERT_TRUE(platform::WriteSystemProxy(changed));

  EXPECT_FALSE(guard.Restore());
  EXPECT_EQ(platform::ReadSystemProxy()->at("registry.ProxyServer"), "192.0.2.7:8080");
  EXPECT_FALSE(std::filesystem::exists(backupFile_));  // that backup no longer applies
}

// The leftover check uses the user's own backup file: Wine's known-folder
// lookup ignores a changed LOCALAPPDATA, so the test keeps whatever file was
// there and puts it back.
class LeftoverProxyWin : public SystemProxyWin {
 protected:
  void SetUp() override {
    const std::optional<std::filesystem::path> base = platform::LocalAppDataFolder();
    ASSERT_TRUE(base);
    // Has to be the same path that ForCurrentUser and ClearLeftoverSystemProxy use, or the tests
    // would look at a file the engine does not touch.
    userBackup_ = *base / "orvantis" / "system-proxy.backup";
    std::ifstream in(userBackup_, std::ios::binary);
    // An absent file leaves the optional unset, while an empty file gives an empty string, so
    // TearDown can put back either state.
    if (in) previousBackup_.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void TearDown() override {
    std::error_code ignored;
    // The test's own file goes first, so nothing of it stays when there was no earlier backup.
    std::filesystem::remove(userBackup_, ignored);
    if (previousBackup_) std::ofstream(userBackup_, std::ios::binary) << *previousBackup_;
    SystemProxyWin::TearDown();
  }

  std::filesystem::path userBackup_;
  std::optional<std::string> previousBackup_;
};

TEST_F(LeftoverProxyWin, ALeftoverOfACrashedRunIsGivenBackAtTheNextStart) {
  ASSERT_TRUE(platform::WriteSystemProxy(UsersOwnProxy()));
  const std::optional<platform::ProxySettings> users = platform::ReadSystemProxy();
  {
    // The run crashes while pointing at us: nothing restores.
    std::optional<SystemProxyGuard> guard = SystemProxyGuard::ForCurrentUser();
    ASSERT_TRUE(guard);
    ASSERT_EQ(guard->PointAt(1080, 8080), SystemProxyGuard::Result::kSet);
  }
  ASSERT_TRUE(std::filesystem::exists(userBackup_));
  // The guard's destructor must not restore; otherwise the end of the scope would not stand for a
  // crash.
  EXPECT_NE(platform::ReadSystemProxy(), users);

  EXPECT_TRUE(engine::ClearLeftoverSystemProxy());
  EXPECT_EQ(platform::ReadSystemProxy(), users);
  EXPECT_FALSE(std::filesystem::exists(userBackup_));
  EXPECT_FALSE(engine::ClearLeftoverSystemProxy());
}

TEST_F(LeftoverProxyWin, ADamagedBackupNeitherStopsTheStartNorIsLost) {
  // The previous flags are not a number, so the backup cannot be turned back into settings.
  const std::string damaged = "orvantis-system-proxy 1\nprevious flags abc\nours flags 3\n";
  std::ofstream(userBackup_, std::ios::binary) << damaged;
  const std::filesystem::path aside = userBackup_.string() + ".damaged-1";
  ASSERT_FALSE(std::filesystem::exists(aside)) << "left by an earlier run of this prefix";

  // Starts as true so that a call that throws also fails the check for false below.
  bool cleared = true;
  EXPECT_NO_THROW(cleared = engine::ClearLeftoverSystemProxy());
  EXPECT_FALSE(cleared);
  EXPECT_FALSE(std::filesystem::exists(userBackup_));
  std::ifstream in(aside, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), damaged);
  // On Windows an open stream can keep the file from being removed.
  in.close();
  std::filesystem::remove(aside);
}

}  // namespace
}  // namespace orvantis::testing
