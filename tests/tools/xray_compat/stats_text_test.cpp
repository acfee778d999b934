/*
 * Pins down the three text conversions around a stats query: building the request, parsing the
 * text answer into StatCounter values, and printing those as indented JSON. Parsing is tried on
 * the usual multi-line layout, on other accepted spellings and on broken input, which has to give
 * an empty optional instead of a partial list.
 */
#include "tools/xray-compat/stats_text.h"

#include <gtest/gtest.h>

namespace orvantis::xray_compat {
namespace {

TEST(StatsText, ReadsV2ctlAnswerWithZeroValuesLeftOut) {
  // As v2ctl prints it: a counter at zero has no value line.
  const char* answer =
      "stat: <\n"
      "  name: \"outbound>>>proxy>>>traffic>>>uplink\"\n"
      "  value: 105\n"
      ">\n"
      "stat: <\n"
      "  name: \"outbound>>>direct>>>traffic>>>uplink\"\n"
      ">\n"
      "\n";
  EXPECT_EQ(ParseQueryStatsText(answer),
            (std::vector<StatCounter>{{"outbound>>>proxy>>>traffic>>>uplink", 105},
                                      {"outbound>>>direct>>>traffic>>>uplink", 0}}));
}

TEST(StatsText, ReadsOtherLayoutsAndEscapes) {
  struct Case {
    std::string text;
    std::vector<StatCounter> counters;
  };
  // An empty text is a valid answer with no counters. The rows also cover braces in place of angle
  // brackets, single quotes, value before name, and the largest signed 64-bit number. In the last
  // row the octal escapes 321 and 202 are the bytes D1 and 82, and the expected literal is split
  // so that "A" is not read as part of the hex escape.
  const std::vector<Case> cases = {
      {"", {}},
      {"stat { name: 'a' value: 9223372036854775807 }", {{"a", 9223372036854775807}}},
      {R"(stat < value: 7 name: "q\"uote\\d" >)", {{"q\"uote\\d", 7}}},
      {R"(stat: < name: "\321\202\x41" >)", {{"\xd1\x82" "A", 0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseQueryStatsText(c.text), c.counters) << c.text;
  }
}

TEST(StatsText, RejectsWhatIsNotAStatsAnswer) {
  // Among these are a missing closer, an open quote, a second number after value, an unquoted name
  // and an opener closed by the wrong kind of bracket.
  for (const char* text : {"stat: < name: \"x\"", "stat: < name: \"x >", "other: < name: \"x\" >",
                           "stat: < value: abc >", "stat: < value: 1 2 >", "stat: < name: 5 >",
                           "stat: < name: \"x\" }", "failed to dial"}) {
    EXPECT_FALSE(ParseQueryStatsText(text).has_value()) << text;
  }
}

TEST(StatsText, FormatsLikeXrayOneMemberPerLine) {
  EXPECT_EQ(FormatStatsJson({{"outbound>>>proxy>>>traffic>>>uplink", 1234}, {"a\"b", 0}}),
            "{\n"
            "    \"stat\": [\n"
            "        {\n"
            "            \"name\": \"outbound>>>proxy>>>traffic>>>uplink\",\n"
            "            \"value\": 1234\n"
            "        },\n"
            "        {\n"
            "            \"name\": \"a\\\"b\",\n"
            "            \"value\": 0\n"
            "        }\n"
            "    ]\n"
            "}\n");
  // With no counters the array closes on its own line as [], and the final newline stays.
  EXPECT_EQ(FormatStatsJson({}), "{\n    \"stat\": []\n}\n");
}

TEST(StatsText, RequestQuotesThePattern) {
  EXPECT_EQ(QueryStatsRequest(""), R"(pattern: "" reset: false)");
  EXPECT_EQ(QueryStatsRequest(R"(a"b\c)"), R"(pattern: "a\"b\\c" reset: false)");
}

}  // namespace
}  // namespace orvantis::xray_compat
