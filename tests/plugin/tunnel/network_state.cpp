/*
 * Runs ip and nft in the caller's network namespace and joins what they print, so that two states
 * can be compared as strings. The same nft tool tells whether a table exists, through its exit
 * code alone. A namespace is identified by the inode of its /proc entry, which decides whether the
 * caller shares init's.
 */
#include "tests/plugin/tunnel/network_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "plugin/platform/run_with_deadline.h"

namespace orvantis::testing {
namespace {

// Zero stands for a namespace that could not be read, so callers must test for it before comparing
// two results.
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

bool InMachinesOwnNamespace() {
  const ino_t self = NamespaceOf("self");
  if (const ino_t init = NamespaceOf("1"); init != 0) return self == init;
  // Init's namespace is hidden (some sandboxes deny it even to root): only
  // the namespace in_new_netns.sh made and named is known to be another.
  const char* made = std::getenv("ORVANTIS_TEST_NETNS");
  // An unset variable gives true, which makes a guarded test refuse to run. When set, it must
  // equal this namespace's inode in decimal to give false.
  return made == nullptr || std::to_string(self) != made;
}

}  // namespace orvantis::testing
