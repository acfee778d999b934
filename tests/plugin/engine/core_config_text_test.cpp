/*
 * Checks two text-level helpers for core configurations: one tells whether brackets match, the
 * other silences logging while leaving the rest of the text as it was.
 */
#include "plugin/engine/core_config_text.h"

#include <gtest/gtest.h>

namespace orvantis::engine {
namespace {

// Counting alone is not enough: "}{" has equal counts but closes before anything is open. Empty
// text counts as balanced.
TEST(IsBalancedConfig, FollowsBracesAndBracketsOutsideStrings) {
  const struct {
    const char* config;
    bool balanced;
  } cases[] = {
      {"", true},
      {R"({"a":[1,{"b":2}]})", true},
      {R"({"s":"{[ \" ]}"})", true},  // braces and an escaped quote inside a string
      {R"({"a":[1,2})", false},       // a bracket opened in an object closed by a brace
      {R"({"a":1)", false},
      {R"(}{)", false},
      {R"({"open":"text)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsBalancedConfig(c.config), c.balanced) << c.config;
}

constexpr char kSilent[] = R"({"access":"none","error":"none","loglevel":"none","dnsLog":false})";

// An existing top-level value is replaced where it stands; otherwise the log goes in as the first
// member, with a comma only if others follow. A log nested deeper is kept, and text that breaks
// off after the key becomes "{}".
TEST(DisableCoreLogs, ReplacesOrInsertsTheTopLevelLog) {
  const std::string silent = kSilent;
  const struct {
    std::string config;
    std::string expected;
  } cases[] = {
      {R"({"inbounds":[]})", "{\"log\":" + silent + R"(,"inbounds":[]})"},
      {"{ }", "{\"log\":" + silent + " }"},
      {R"({"log":{"loglevel":"debug","access":"/var/log/a.log"},"x":1})",
       "{\"log\":" + silent + R"(,"x":1})"},
      {R"({"x":{"log":{"keep":true}},"log" : "warning"})",
       R"({"x":{"log":{"keep":true}},"log" : )" + silent + "}"},
      {R"({"\u006cog":{"a":1}})", R"({"\u006cog":)" + silent + "}"},  // escaped key still counts
      {"no braces here", "no braces here"},
      {R"({"log":   )", "{}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_diagnostics::DisableCoreLogs(c.config), c.expected) << c.config;
  }
}

}  // namespace
}  // namespace orvantis::engine
