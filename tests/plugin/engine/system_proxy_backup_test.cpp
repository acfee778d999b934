// A damaged backup of the user's proxy settings must never stop the plugin:
// it is reported, kept aside for a look later, and treated as no backup.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/engine/system_proxy_guard.h"
#include "tests/plugin/system/diagnostics_records.h"
#include "tests/plugin/system/log_files.h"

namespace orvantis {
namespace {

using native_diagnostics::testing::ReadFile;
using native_diagnostics::testing::TempFolder;
using native_diagnostics::testing::WriteFile;

struct Damaged {
  const char* what;
  std::string content;
};

// Every case fails before the system's settings are looked at, so none of
// them reads or changes this machine's proxy.
const Damaged kDamaged[] = {
    {"empty", ""},
    {"another format", "orvantis-system-proxy 2\nprevious mode 'none'\n"},
    {"a line without a value", "orvantis-system-proxy 1\nprevious mode\n"},
    {"an unknown side", "orvantis-system-proxy 1\ntheirs mode 'none'\n"},
    // No such setting on Linux; not a number on Windows.
    {"a value the system cannot take", "orvantis-system-proxy 1\nprevious flags abc\nours flags 3\n"},
    {"a number past 32 bits", "orvantis-system-proxy 1\nprevious flags 99999999999\nours flags 3\n"},
    {"binary noise", std::string("\x00\xff\xfe orvantis\r\n\x01", 15)},
};

TEST(SystemProxyBackupTest, ADamagedBackupIsKeptAsideReportedAndCountsAsNone) {
  for (const Damaged& c : kDamaged) {
    SCOPED_TRACE(c.what);
    const TempFolder folder;
    const std::filesystem::path file = folder.path / "system-proxy.backup";
    WriteFile(file, c.content);
    engine::SystemProxyGuard guard(file);

    bool restored = true;
    EXPECT_NO_THROW(restored = guard.Restore());
    EXPECT_FALSE(restored);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(ReadFile(folder.path / "system-proxy.backup.damaged-1"), c.content);
  }
}

TEST(SystemProxyBackupTest, EachDamagedBackupGetsANameOfItsOwnAndTheLogSaysSo) {
  const TempFolder folder;
  const std::filesystem::path file = folder.path / "system-proxy.backup";
  engine::SystemProxyGuard guard(file);
  const std::string first = kDamaged[1].content;
  const std::string second = kDamaged[4].content;

  WriteFile(file, first);
  const testing::Records records = testing::RecordsAddedBy([&] { guard.Restore(); });
  WriteFile(file, second);
  guard.Restore();

  EXPECT_EQ(records, testing::Records{"source=ProxyService phase=storage event=storage_failure"});
  EXPECT_EQ(ReadFile(folder.path / "system-proxy.backup.damaged-1"), first);
  EXPECT_EQ(ReadFile(folder.path / "system-proxy.backup.damaged-2"), second);
  // With nothing there, there is nothing to set aside.
  EXPECT_FALSE(guard.Restore());
  EXPECT_FALSE(std::filesystem::exists(folder.path / "system-proxy.backup.damaged-3"));
}

}  // namespace
}  // namespace orvantis
