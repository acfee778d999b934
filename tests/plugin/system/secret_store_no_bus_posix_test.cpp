#include <gtest/gtest.h>

#include "plugin/system/secret_store.h"
#include "tests/plugin/system/log_files.h"
#include "tests/plugin/system/scoped_environment.h"

// A program of its own: GLib keeps the first session bus it finds for the
// life of the process. A hang here ends in the test's CTest timeout.

namespace orvantis {
namespace {

using testing::ScopedVariable;

TEST(SecretStoreWithoutBusTest, EveryCallFailsAndNothingReadsAsAbsent) {
  const native_diagnostics::testing::TempFolder runtime;
  // Every way GLib finds a session bus: the address, the runtime folder's
  // "bus" socket, and autolaunching one for the X display.
  const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  const ScopedVariable runtimeDir("XDG_RUNTIME_DIR", runtime.path.string());
  const ScopedVariable display("DISPLAY", std::nullopt);

  const SecretReadResult read = system::ReadSecret("token");
  EXPECT_EQ(read.status, SecretReadStatus::kFailed);
  EXPECT_FALSE(system::WriteSecret("token", "value"));
  EXPECT_FALSE(system::DeleteSecret("token"));
}

}  // namespace
}  // namespace orvantis
