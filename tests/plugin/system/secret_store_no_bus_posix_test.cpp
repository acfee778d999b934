#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>

#include "plugin/platform/secret_store.h"
#include "tests/plugin/system/log_files.h"
#include "tests/plugin/system/scoped_environment.h"
#include "tests/support/child_process_posix.h"

// A program of its own: GLib keeps the first session bus it finds for the
// life of the process, so the case without a bus must run before the one with
// a bare bus. A hang here ends in the test's CTest timeout.

namespace orvantis {
namespace {

using native_diagnostics::testing::TempFolder;
using native_diagnostics::testing::WriteFile;
using testing::ScopedVariable;

// A session bus that activates nothing, so no Secret Service can appear on it.
constexpr char kBareBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

void ExpectNoSecureStorage() {
  EXPECT_EQ(system::ReadSecret("token").status, SecretReadStatus::kUnavailable);
  EXPECT_FALSE(system::WriteSecret("token", "value"));
  EXPECT_FALSE(system::DeleteSecret("token"));
  // A key that could never be stored is a plain failure even here.
  EXPECT_EQ(system::ReadSecret(std::string("bad\0key", 7)).status, SecretReadStatus::kFailed);
}

TEST(SecretStoreWithoutServiceTest, NoBusAndThenABusWithoutSecretServiceMeanUnavailable) {
  const TempFolder runtime;
  // Every way GLib finds a session bus: the address, the runtime folder's
  // "bus" socket, and autolaunching one for the X display.
  const ScopedVariable runtimeDir("XDG_RUNTIME_DIR", runtime.path.string());
  const ScopedVariable display("DISPLAY", std::nullopt);
  {
    SCOPED_TRACE("no session bus");
    const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ExpectNoSecureStorage();
  }
  {
    SCOPED_TRACE("a session bus without a Secret Service");
    // Socket paths are short (108 bytes); the temporary folder may not be.
    const std::filesystem::path socket = "/tmp/orvantis-bare-bus-" + std::to_string(getpid());
    std::string config = kBareBusConfig;
    config.replace(config.find("@SOCKET@"), 8, socket.string());
    WriteFile(runtime.path / "bare-bus.conf", config);
    testing::ChildProcess daemon(
        {"/usr/bin/dbus-daemon", "--nofork", "--config-file=" + (runtime.path / "bare-bus.conf").string()});
    ASSERT_TRUE(daemon.started());
    ASSERT_TRUE(testing::WaitUntil([&] { return std::filesystem::exists(socket); }, std::chrono::seconds(10)));
    const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket.string());
    ExpectNoSecureStorage();
    std::filesystem::remove(socket);
  }
}

}  // namespace
}  // namespace orvantis
