/*
 * Checks which argument lists ParseCommandLine accepts and which alternative of its result each
 * one becomes. Accepted forms yield a RunConfig, ShowVersion or QueryStats; anything else must
 * yield no value. The lists hold the arguments without the program's name.
 */
#include "tools/xray-compat/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvantis::xray_compat {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, ConfigAndVersionForms) {
  const auto run = ParseCommandLine({"-config", "/tmp/a b.json"});
  // Fatal on purpose: std::get below would throw on a missing or different alternative.
  ASSERT_TRUE(run && std::holds_alternative<RunConfig>(*run));
  EXPECT_EQ(std::get<RunConfig>(*run).path, "/tmp/a b.json");

  for (const Args& args : {Args{"-version"}, Args{"version"}}) {
    const auto version = ParseCommandLine(args);
    EXPECT_TRUE(version && std::holds_alternative<ShowVersion>(*version)) << args[0];
  }
}

TEST(CommandLine, EveryStatsQueryServerForm) {
  struct Case {
    Args args;
    std::string server;
    std::string pattern;
  };
  // The server flag is tried as -s, -server= and --server=, and as -server with a separate value.
  // The flags may come in either order, and -pattern may be left out.
  const std::vector<Case> cases = {
      {{"api", "statsquery", "-s", "127.0.0.1:10085", "-pattern", ""}, "127.0.0.1:10085", ""},
      {{"api", "statsquery", "-server=127.0.0.1:1"}, "127.0.0.1:1", ""},
      {{"api", "statsquery", "--server=[::1]:2", "-pattern", "outbound>>>"}, "[::1]:2", "outbound>>>"},
      {{"api", "statsquery", "-pattern", "x", "-server", "h:3"}, "h:3", "x"},
  };
  for (const Case& c : cases) {
    const auto query = ParseCommandLine(c.args);
    ASSERT_TRUE(query && std::holds_alternative<QueryStats>(*query)) << c.args[2];
    EXPECT_EQ(std::get<QueryStats>(*query).server, c.server);
    EXPECT_EQ(std::get<QueryStats>(*query).pattern, c.pattern);
  }
}

TEST(CommandLine, RejectsEverythingElse) {
  // Trailing extras are refused too, so a valid beginning such as -config a.json is not enough.
  const std::vector<Args> rejected = {
      {},
      {"-config"},
      {"-config", ""},
      {"-config", "a.json", "-format", "json"},
      {"run", "-c", "a.json"},
      {"-version", "extra"},
      {"api", "statsquery"},
      {"api", "statsquery", "-s"},
      {"api", "statsquery", "-server="},
      {"api", "statsquery", "-s", "h:1", "-pattern"},
      {"api", "statsquery", "-s", "h:1", "-reset"},
      {"api", "stats", "-s", "h:1"},
  };
  for (const Args& args : rejected) {
    std::string line;
    // Brackets keep argument boundaries visible in a failure message, as in [api][statsquery].
    for (const std::string& arg : args) line += "[" + arg + "]";
    EXPECT_FALSE(ParseCommandLine(args).has_value()) << line;
  }
}

}  // namespace
}  // namespace orvantis::xray_compat
