#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "plugin/platform/autostart.h"
#include "tests/plugin/system/diagnostics_records.h"

// A program of its own: nothing else may report before this test does.

namespace orvantis {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

TEST(AutostartRecordTest, OnlyRepointingAStaleEntryIsRecorded) {
  ASSERT_TRUE(system::WriteAutostart(true));
  EXPECT_EQ(testing::RecordsAddedBy([] { EXPECT_TRUE(system::ReadAutostart()); }), testing::Records{});

  const std::wstring stale = L"\"C:\\Old\\orvantis.exe\" --autostart";
  // The size is in bytes and includes the terminating null, hence the + 1.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Orvantis", REG_SZ, stale.c_str(),
                            static_cast<DWORD>((stale.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  EXPECT_EQ(testing::RecordsAddedBy([] { EXPECT_TRUE(system::ReadAutostart()); }),
            testing::Records{"source=TesselVless phase=operation event=raw_suppressed"});

  // The Run key is the current user's own, not a test copy, so autostart is turned off at the end.
  EXPECT_TRUE(system::WriteAutostart(false));
}

}  // namespace
}  // namespace orvantis
