// GNOME's proxy settings as the plugin reads and writes them, on GLib's key
// file backend in a folder of the test's own.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "plugin/platform/system_proxy.h"
#include "tests/plugin/proxy_mode/proxy_session.h"
#include "tests/support/child_process_posix.h"

namespace orvantis::testing {
namespace {

using namespace std::chrono_literals;

std::filesystem::path SettingsFolder() {
  return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "glib-2.0" / "settings";
}

// How many times the key file was put in place, whole, while `change` ran;
// a write into the file itself counts as a replacement too.
int ReplacementsDuring(const std::function<void()>& change) {
  std::filesystem::create_directories(SettingsFolder());
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  inotify_add_watch(watch, SettingsFolder().c_str(), IN_MOVED_TO | IN_MODIFY);
  change();
  int replacements = 0;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0 && std::string(event->name) == "keyfile") ++replacements;
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  return replacements;
}

class LinuxSystemProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IsolateEnvironment("system-proxy");
    ASSERT_TRUE(platform::WriteSystemProxy(UsersOwnProxy()));
  }
};

// Every value lands in one replacement of the settings file, so a run killed
// while pointing the proxy at the core or giving it back leaves the whole
// old or the whole new settings.
TEST_F(LinuxSystemProxyTest, AChangeOfEveryValueIsOneWrite) {
  const platform::ProxySettings ours = platform::LocalProxySettings(10807, 10808);
  EXPECT_EQ(ReplacementsDuring([&] { ASSERT_TRUE(platform::WriteSystemProxy(ours)); }), 1);
  EXPECT_EQ(platform::ReadSystemProxy(), ours);
}

TEST_F(LinuxSystemProxyTest, AValueTheSettingsCannotHoldChangesNothing) {
  struct Case {
    const char* name;
    const char* key;
    const char* value;
  };
  for (const Case& c : {Case{"a name the settings do not have", "ftp.host", "'10.0.0.9'"},
                        Case{"not a value at all", "http.port", "'8080"},
                        Case{"a mode the schema does not list", "mode", "'sideways'"},
                        Case{"text where a number belongs", "socks.port", "'1080'"}}) {
    SCOPED_TRACE(c.name);
    platform::ProxySettings changed = platform::LocalProxySettings(10807, 10808);
    changed[c.key] = c.value;
    EXPECT_EQ(ReplacementsDuring([&] { EXPECT_FALSE(platform::WriteSystemProxy(changed)); }), 0);
    EXPECT_EQ(platform::ReadSystemProxy(), UsersOwnProxy());
  }
}

// The key file backend learns of another program's change from a file
// monitor that only a main loop would dispatch; this thread runs none.
TEST_F(LinuxSystemProxyTest, AChangeMadeByAnotherProgramIsSeenAtOnce) {
  ASSERT_EQ(platform::ReadSystemProxy()->at("http.host"), "'10.0.0.5'");
  ChildProcess tool({"/usr/bin/gsettings", "set", "org.gnome.system.proxy.http", "host", "'192.0.2.7'"});
  const std::optional<int> status = tool.WaitForExit(10s);
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_EQ(platform::ReadSystemProxy()->at("http.host"), "'192.0.2.7'");
}

}  // namespace
}  // namespace orvantis::testing
