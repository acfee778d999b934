/*
 * Checks the word rules that decide what may appear in a log record, using tables of inputs and
 * expected words. SafeRecord passes listed words and puts fixed ones in place of the rest. Phase
 * and ErrorCategory derive a listed word from an operation name or a message literal, and their
 * tables pin down which match wins when several fit.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "plugin/system/native_diagnostics_words.h"

namespace native_diagnostics {
namespace {

struct RecordCase {
  std::string_view source;
  std::string_view phase;
  std::string_view event;
  std::string_view record;
};

TEST(SafeRecordTest, KeepsListedWordsAndReplacesEverythingElse) {
  // Matching is exact: case, an extra space or a trailing LF makes a word unlisted. Each field is
  // replaced on its own, so VpnService survives beside a bad phase and event.
  const RecordCase cases[] = {
      {"TesselVless", "route", "route_failure", "source=TesselVless phase=route event=route_failure"},
      {"ProxyService", "metric", "stats_failure", "source=ProxyService phase=metric event=stats_failure"},
      {"vpnservice", "Start", "Started", "source=native phase=operation event=raw_suppressed"},
      {"", "", "", "source=native phase=operation event=raw_suppressed"},
      {"VpnService ", " stop", "stopped\n", "source=native phase=operation event=raw_suppressed"},
      {"VpnService", "start phase=x", "C:\\Users\\alice", "source=VpnService phase=operation event=raw_suppressed"},
      {"native", "operation", "raw_suppressed", "source=native phase=operation event=raw_suppressed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SafeRecord(c.source, c.phase, c.event), c.record) << c.source << "|" << c.phase << "|" << c.event;
  }
}

TEST(PhaseTest, TakesTheFirstMatchingPartOfTheOperationName) {
  // First means the order of the checks, not the position in the name: ConfigureAndStart gives
  // start although Configure comes earlier, and StopXrayProcess gives stop, not process. Case
  // matters, so restart does not count as Start.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"RunXrayApiCommand", "operation"},
      {"UpdateTrafficStats", "status"},
      {"StopXrayProcess", "stop"},
      {"StartXrayProcess", "start"},
      {"ConfigureAndStart", "start"},
      {"WriteConfig", "config"},
      {"QueryStatus", "status"},
      {"KillProcess", "process"},
      {"restart", "operation"},
      {"", "operation"},
  };
  for (const auto& [name, phase] : cases) {
    EXPECT_EQ(Phase(name), phase) << name;
  }
}

TEST(ErrorCategoryTest, NamesTheFailureByItsFirstMatchingTopic) {
  // Config is tried before process, so "Failed to write config for process" is a config_failure.
  // Topics depend on case as well: "Stats Error" falls back to plain failure, while lowercase
  // "stats" is recognised.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Failed to open pipe", "process_failure"},
      {"Stats Error", "failure"},
      {"Failed to read stats", "stats_failure"},
      {"Config Error", "config_failure"},
      {"Failed to write config for process", "config_failure"},
      {"Process Error", "process_failure"},
      {"Route add Failed", "route_failure"},
      {"Failed to add route", "route_failure"},
      {"Error", "failure"},
  };
  for (const auto& [literal, event] : cases) {
    EXPECT_EQ(ErrorCategory(literal), event) << literal;
  }
}

}  // namespace
}  // namespace native_diagnostics
