#include <gtest/gtest.h>

#include <filesystem>

#include "plugin/platform/autostart.h"
#include "tests/plugin/system/diagnostics_records.h"
#include "tests/plugin/system/log_files.h"
#include "tests/plugin/system/scoped_environment.h"

// A program of its own: nothing else may report before this test does.

namespace orvantis {
namespace {

TEST(AutostartRecordTest, OnlyRepointingAStaleEntryIsRecorded) {
  // Declared before configHome so that the variable is restored before the folder is deleted.
  const native_diagnostics::testing::TempFolder config;
  const testing::ScopedVariable configHome("XDG_CONFIG_HOME", config.path.string());
  const std::filesystem::path entry = config.path / "autostart" / "orvantis.desktop";
  ASSERT_TRUE(system::WriteAutostart(true));

  EXPECT_EQ(testing::RecordsAddedBy([] { EXPECT_TRUE(system::ReadAutostart()); }), testing::Records{});

  // The entry still enables autostart but names another path, so the read must return true and
  // also report.
  native_diagnostics::testing::WriteFile(entry, "[Desktop Entry]\nExec=/opt/old/orvantis --autostart\n");
  EXPECT_EQ(testing::RecordsAddedBy([] { EXPECT_TRUE(system::ReadAutostart()); }),
            testing::Records{"source=TesselVless phase=operation event=raw_suppressed"});
}

}  // namespace
}  // namespace orvantis
