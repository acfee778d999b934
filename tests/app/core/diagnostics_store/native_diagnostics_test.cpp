/*
 * Checks which lines of the native logs are accepted and which of them a read returns. The first
 * test feeds single lines to isNativeLogLine; the others write numbered log files into a temporary
 * folder and read them back with readNativeDiagnostics. Both functions take the present moment as
 * an argument, so the tests pass kNow and date lines around it, which lets them hit the age limits
 * to the millisecond.
 */
#include "app/core/diagnostics_store/native_diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/diagnostics_store/native_log_line.h"
#include "tests/app/core/diagnostics_store/store_test_support.h"

namespace orvantis {
namespace {

using namespace std::chrono_literals;
using testing::joinedLines;
using testing::kNow;
using testing::writeFile;
namespace fs = std::filesystem;

// Milliseconds since the epoch in decimal, the form a line starts with; any finer part of the time
// is cut off.
std::string stamp(std::chrono::system_clock::time_point at) {
  return std::to_string(
      std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count());
}

// A line of the accepted shape written at `at`, with sequence number `sequence`.
std::string nativeLine(std::chrono::system_clock::time_point at, int sequence = 1) {
  return stamp(at) + " " + std::to_string(sequence) +
         " source=VpnService phase=start event=started";
}

TEST(NativeLogLine, AcceptsOnlyTheExactShapeWithinTheTimeWindow) {
  const std::string now = stamp(kNow);
  // The digit-count cases below rest on this: dropping the first digit leaves 12 and adding a zero
  // makes 14, and both are refused.
  ASSERT_EQ(now.size(), 13u);
  const std::string tail = " source=native phase=start event=started";
  struct Case {
    std::string line;
    bool accepted;
  };
  // The window includes both of its ends: exactly 7 days back and 300 s ahead pass, one
  // millisecond further fails. The sequence number may have 16 digits but not 17. The last case is
  // padded to exactly 256 characters: 13 for the time, 2 for the space and sequence number, then
  // the tail, with x's for the rest.
  const std::vector<Case> cases{
      {now + " 1" + tail, true},
      {now + " 1234567890123456 source=TesselVlessPlugin phase=route event=health_http_status",
       true},
      {now + " 7 source=XrayVPNService phase=metric event=health_other", true},
      {stamp(kNow - 7 * 24h) + " 1" + tail, true},
      {stamp(kNow + 300s) + " 1" + tail, true},
      {stamp(kNow - 7 * 24h - 1ms) + " 1" + tail, false},
      {stamp(kNow + 300s + 1ms) + " 1" + tail, false},
      {now.substr(1) + " 1" + tail, false},
      {now + "0 1" + tail, false},
      {now + " " + tail, false},
      {now + " 12345678901234567" + tail, false},
      {now + " 1 source=Plugin phase=start event=started", false},
      {now + " 1 source=vpnservice phase=start event=started", false},
      {now + " 1 source=native phase=begin event=started", false},
      {now + " 1 source=native phase=start event=crashed", false},
      {now + " 1 phase=start source=native event=started", false},
      {now + " 1 source=native phase=start event=started ", false},
      {now + " 1 source=native phase=start event=started\r", false},
      {now + " 1 source=native phase=start event=started user=alice", false},
      {now + "\t1" + tail, false},
      {" " + now + " 1" + tail, false},
      {now + " 1 source=native  phase=start event=started", false},
      {"", false},
      {now + " 1" + tail + std::string(256 - (now.size() + 2 + tail.size()), 'x'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(isNativeLogLine(c.line, kNow), c.accepted) << c.line;
}

class NativeLogTest : public ::testing::Test {
 protected:
  fs::path file(int number) const {
    return temp.path() / ("native-" + std::to_string(number) + ".log");
  }

  testing::TempFolder temp;
};

TEST_F(NativeLogTest, ReadsOldestFileFirstAndOnlyCompleteAcceptedLines) {
  const std::string a = nativeLine(kNow - 3h, 1);
  const std::string b = nativeLine(kNow - 2h, 2);
  const std::string c = nativeLine(kNow - 1h, 3);
  writeFile(file(2), joinedLines({a, "alice@example.com connected to 10.0.0.1"}));
  writeFile(file(1), joinedLines({nativeLine(kNow - 8 * 24h), b}));
  // The plugin is still writing the last line.
  writeFile(file(0), joinedLines({c}) + nativeLine(kNow));
  // The last line of native-0.log has an accepted shape but no newline yet, so it is left out. The
  // free text and the 8-day-old line are complete but fail the line check.
  EXPECT_EQ(readNativeDiagnostics(temp.path(), kNow), (std::vector<std::string>{a, b, c}));
}

TEST_F(NativeLogTest, SkipsFilesLargerThanTheLimit) {
  const std::string line = nativeLine(kNow);
  for (const auto& [size, read] : std::vector<std::pair<std::size_t, bool>>{
           {kNativeLogFileLimit, true}, {kNativeLogFileLimit + 1, false}}) {
    std::string bytes = line + '\n';
    // Fills the file to the exact size, with one byte kept for the closing newline. The filler is
    // not an accepted line, so the count is 1 when the file is read and 0 when it is skipped
    // whole.
    bytes += std::string(size - bytes.size() - 1, 'x') + '\n';
    ASSERT_EQ(bytes.size(), size);
    writeFile(file(0), bytes);
    EXPECT_EQ(readNativeDiagnostics(temp.path(), kNow).size(), read ? 1u : 0u) << size;
  }
}

TEST_F(NativeLogTest, KeepsTheMostRecentLinesOverAllFiles) {
  std::vector<std::string> older;
  std::vector<std::string> newer;
  for (int i = 0; i < 150; ++i) older.push_back(nativeLine(kNow - 2h, i));
  for (int i = 0; i < 100; ++i) newer.push_back(nativeLine(kNow - 1h, i));
  writeFile(file(1), joinedLines(older));
  writeFile(file(0), joinedLines(newer));
  // 250 lines are stored and 200 come back: all 100 from native-0.log, preceded by the last 100 of
  // the 150 older ones, which carry sequence numbers 50 to 149.
  std::vector<std::string> expected(older.end() - 100, older.end());
  expected.insert(expected.end(), newer.begin(), newer.end());
  EXPECT_EQ(readNativeDiagnostics(temp.path(), kNow), expected);
}

TEST_F(NativeLogTest, AMissingFolderGivesNothing) {
  EXPECT_TRUE(readNativeDiagnostics(temp.path() / "absent", kNow).empty());
}

}  // namespace
}  // namespace orvantis
