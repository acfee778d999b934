/*
 * Checks the process-wide diagnostics store on both sides of its first Configure call: reports
 * made earlier vanish, and a later Configure neither replaces the store nor creates its folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plugin/system/native_diagnostics.h"
#include "tests/plugin/system/log_files.h"

// A program of its own: it needs a process in which Configure was never called.

namespace native_diagnostics {
namespace {

using testing::ReadFile;
using testing::TempFolder;

TEST(ConfigureTest, NothingIsLoggedBeforeConfigureAndOnlyTheFirstFolderCounts) {
  TempFolder first;
  TempFolder second;
  EXPECT_EQ(GlobalStore(), nullptr);
  // With no store yet, each of these calls must return quietly. Their words, "stopped" and
  // "failure", differ from the later record, so a late write of any of them would show in the
  // file.
  Emit("VpnService", "stop", "stopped");
  ReportVpnFailure(VpnFailureStage::Config);
  SafeStream("TesselVless", "StartXrayProcess") << "Failed to start process";

  // Neither logs nor native exists yet, so this also covers creating nested folders.
  Configure(first.path / "logs" / "native");
  Store* store = GlobalStore();
  ASSERT_NE(store, nullptr);
  Configure(second.path / "logs");
  EXPECT_EQ(GlobalStore(), store);

  Emit("VpnService", "start", "started");
  store->Flush();
  const std::string content = ReadFile(first.path / "logs" / "native" / "native-0.log");
  EXPECT_NE(content.find(" source=VpnService phase=start event=started\n"), std::string::npos) << content;
  EXPECT_EQ(content.find("stopped"), std::string::npos) << content;
  EXPECT_EQ(content.find("failure"), std::string::npos) << content;
  EXPECT_FALSE(std::filesystem::exists(second.path / "logs"));
}

}  // namespace
}  // namespace native_diagnostics
