/*
 * Checks which diagnostics reach the log and in which words, by running real calls and reading the
 * log file back. RecordsAddedBy carries most tests: it points the process-wide store at one
 * temporary folder, flushes, counts the lines, runs the action, flushes again and returns only the
 * new lines. The store and its file are shared by these tests, so expectations are about added
 * records, not the whole file. The mapping from stage to words is also checked directly, without
 * the log.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plugin/system/native_diagnostics.h"
#include "tests/plugin/system/log_files.h"

// These share the one process-wide store, which uses the real clocks, so each
// test writes records that no other test in this program writes.

namespace native_diagnostics {
namespace {

using testing::ReadLines;
using testing::TempFolder;

// The folder is made on the first call and lives until the program exits, so the tests share one
// log file. Configure runs again on every call, with the same path.
const std::filesystem::path& ConfiguredFolder() {
  static const TempFolder folder;
  Configure(folder.path);
  return folder.path;
}

// The records, without their time stamps, that `action` adds to the log.
std::vector<std::string> RecordsAddedBy(const std::function<void()>& action) {
  const std::filesystem::path file = ConfiguredFolder() / "native-0.log";
  // Records still waiting from earlier work must be in the file before the lines are counted, or
  // they would look as if the action had written them.
  GlobalStore()->Flush();
  const std::size_t before = ReadLines(file).size();
  action();
  // Without this second flush the action's records might not be in the file yet when it is read.
  GlobalStore()->Flush();
  std::vector<std::string> records;
  const std::vector<std::string> lines = ReadLines(file);
  for (std::size_t i = before; i < lines.size(); ++i) {
    // The + 1 skips the blank before source=. In a line without that text, find gives npos, npos +
    // 1 wraps to 0 and the whole line is kept, so a malformed record shows up in the comparison.
    records.push_back(lines[i].substr(lines[i].find(" source=") + 1));
  }
  return records;
}

using Records = std::vector<std::string>;

// Three records of the same source and phase go in and one comes out, so the event word alone
// decides here.
TEST(EmitTest, DropsOnlyRoutineStatus) {
  EXPECT_EQ(RecordsAddedBy([] {
              Emit("ProxyService", "status", "raw_suppressed");
              Emit("ProxyService", "status", "unlisted");
              Emit("ProxyService", "status", "stats_failure");
            }),
            Records{"source=ProxyService phase=status event=stats_failure"});
}

// A record is chosen by the function name and by failure words in string literals; the streamed
// text itself does not appear in any expected record.
TEST(SafeStreamTest, ClassifiesLiteralsAndDiscardsEverythingElse) {
  struct Case {
    const char* name;
    std::function<void()> trace;
    Records records;
  };
  const Case cases[] = {
      {"failure literal, then private values",
       [] {
         // The literal selects process_failure. The path and the number after it must leave no
         // trace in the record.
         SafeStream("TesselVless", "StartXrayProcess")
             << "Failed to start process" << std::filesystem::path("/home/alice/xray") << 5;
       },
       {"source=TesselVless phase=start event=process_failure"}},
      {"failure words outside literals",
       [] {
         // The same kind of words in a std::string or behind a const char* do not count as a
         // literal, so this stays raw_suppressed although both speak of an error.
         const char* pointer = "Error in config";
         SafeStream("V2rayManager", "WriteConfig") << std::string("Failed to write config") << pointer << "done";
       },
       {"source=V2rayManager phase=config event=raw_suppressed"}},
      {"routine status",
       [] { SafeStream("V2rayManager", "UpdateTrafficStats") << "polled"; },
       {}},
      {"status failure",
       [] { SafeStream("V2rayManager", "UpdateTrafficStats") << "Failed to read stats"; },
       {"source=V2rayManager phase=status event=stats_failure"}},
      {"unlisted source, lowercase failure",
       [] { SafeStream("alice-laptop", "RunXrayApiCommand") << "failed"; },
       {"source=native phase=operation event=raw_suppressed"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RecordsAddedBy(c.trace), c.records) << c.name;
  }
}

// Stages are given as numbers, which pins the numeric values of the enumeration as well as the
// words. 7 and -1 lie just outside the known range 0 to 6 and must give no words.
TEST(ReportVpnFailureTest, MapsEachStageToItsWords) {
  struct Case {
    int stage;
    const char* phase;
    const char* event;
  };
  const Case cases[] = {
      {0, "config", "config_failure"}, {1, "start", "process_failure"}, {2, "address", "route_failure"},
      {3, "metric", "route_failure"},  {4, "route", "route_failure"},   {5, "route", "route_failure"},
      {6, "stop", "process_failure"},
  };
  for (const auto& c : cases) {
    const auto words = VpnFailureWords(static_cast<VpnFailureStage>(c.stage));
    // The words are read through the optional below, so an empty one has to end the test here.
    ASSERT_TRUE(words.has_value()) << c.stage;
    EXPECT_EQ(words->phase, c.phase) << c.stage;
    EXPECT_EQ(words->event, c.event) << c.stage;
  }
  EXPECT_FALSE(VpnFailureWords(static_cast<VpnFailureStage>(7)).has_value());
  EXPECT_FALSE(VpnFailureWords(static_cast<VpnFailureStage>(-1)).has_value());
}

TEST(ReportVpnFailureTest, WritesFromVpnServiceAndNothingForUnknownStages) {
  EXPECT_EQ(RecordsAddedBy([] {
              ReportVpnFailure(static_cast<VpnFailureStage>(7));
              ReportVpnFailure(static_cast<VpnFailureStage>(-1));
              ReportVpnFailure(VpnFailureStage::Address);
            }),
            Records{"source=VpnService phase=address event=route_failure"});
}

// Each reason reaches the log as its own word, not a replacement.
TEST(ReportKillSwitchRefusalTest, WritesEachReasonsOwnWordAndNothingForUnknownOnes) {
  // The expected list stands in parentheses because the preprocessor would otherwise split the
  // macro's arguments at the commas inside the braces.
  EXPECT_EQ(
      RecordsAddedBy([] {
        ReportKillSwitchRefusal(static_cast<KillSwitchRefusal>(5));
        ReportKillSwitchRefusal(static_cast<KillSwitchRefusal>(-1));
        // Reasons 0 to 4 are reported in order, and the expected records follow that order; 5 and
        // -1 above are the nearest values outside it.
        for (int reason = 0; reason < 5; ++reason) ReportKillSwitchRefusal(static_cast<KillSwitchRefusal>(reason));
      }),
      (Records{
          "source=VpnService phase=start event=not_elevated", "source=VpnService phase=start event=invalid_arguments",
          "source=VpnService phase=start event=firewall_unknown", "source=VpnService phase=start event=firewall_off",
          "source=VpnService phase=start event=group_policy"}));
}

}  // namespace
}  // namespace native_diagnostics
