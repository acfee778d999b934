#include "tests/plugin/tunnel/network_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "plugin/platform/run_with_deadline.h"

namespace orvantis::testing {
namespace {

ino_t NamespaceOf(const char* process) {
  struct stat info {};
  return stat((std::string("/proc/") + process + "/ns/net").c_str(), &info) == 0 ? info.st_ino : 0;
}

bool TableExists(const char* table) {
  return platform::RunWithDeadline({.program = "/usr/sbin/nft", .arguments = {"list", "table", "inet", table}},
                                   std::chrono::seconds(10))
             .exitCode == 0;
}

}  // namespace

std::string ToolOutput(const char* program, std::vector<std::string> arguments) {
  const platform::CommandResult result =
      platform::RunWithDeadline({.program = program, .arguments = std::move(arguments)}, std::chrono::seconds(10));
  EXPECT_EQ(result.exitCode, 0) << program << ": " << result.output;
  return result.output;
}

std::string NetworkState() {
  return ToolOutput("/usr/sbin/ip", {"-4", "route", "show", "table", "all"}) +
         ToolOutput("/usr/sbin/ip", {"-6", "route"}) + ToolOutput("/usr/sbin/ip", {"-4", "rule"}) +
         ToolOutput("/usr/sbin/nft", {"list", "ruleset"});
}

bool SteeringTableExists() { return TableExists("orvantis_tunnel"); }

bool KillSwitchTableExists() { return TableExists("orvantis_killswitch"); }

bool InMachinesOwnNamespace() { return NamespaceOf("self") == NamespaceOf("1"); }

}  // namespace orvantis::testing
