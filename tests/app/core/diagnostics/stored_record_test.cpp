/*
 * Checks what survives when a stored journal line is read back. safeStored parses a line, demands
 * known values for its keys and writes it again in one canonical form, or gives nothing; isFresh
 * judges only the age of the record's utc time against a given clock. The tests build their input
 * by changing one complete record, kCanonical, and compare the result with that text or with a
 * parsed copy of it.
 */
#include "app/core/diagnostics/stored_record.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/core/diagnostics/utc_time.h"

namespace orvantis {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono;

// Whole strings are compared with this text, so its key order, its lack of spaces and its "Z" time
// are part of the expected format. Changing any of them here means the same change in what
// safeStored writes.
constexpr const char* kCanonical =
    R"({"utc":"2025-03-04T05:06:07.089Z","mono":42,"version":"1.2.3","build":"17",)"
    R"("platform":"windows","source":"api","code":"failed","stage":"request","action":"login",)"
    R"("route":"cdn","severity":"error","incident":"0123456789abcdef01234567",)"
    R"("error":"http_503","stack":["app/core/vpn/vpn_controller.cpp:120:7"]})";

// An ordered_json keeps keys in the order they were read, so dumping this object gives kCanonical
// again.
Json valid() { return Json::parse(kCanonical); }

// An existing key keeps its place and only its value changes; a new key goes to the end.
std::string with(const char* key, const Json& value) {
  Json json = valid();
  json[key] = value;
  return json.dump();
}

std::string without(const char* key) {
  Json json = valid();
  json.erase(key);
  return json.dump();
}

// Parses the result again, so that a test can look at single keys without depending on the text of
// the whole line.
std::optional<Json> storedJson(const std::string& line) {
  const auto stored = safeStored(line);
  if (!stored) return std::nullopt;
  return Json::parse(*stored);
}

TEST(SafeStored, CanonicalLineIsKeptAsItIs) { EXPECT_EQ(safeStored(kCanonical), kCanonical); }

TEST(SafeStored, RewritesKeyOrderSpacingZoneAndDropsUnknownKeys) {
  Json shuffled;
  const Json original = valid();
  // Inserting from last to first reverses the key order, and dump(2) below adds line breaks and
  // indentation, so neither may matter to the result.
  for (auto it = original.rbegin(); it != original.rend(); ++it) shuffled[it.key()] = it.value();
  shuffled["message"] = "connection to alice@example.com failed";
  // 07:06 at +02:00 is 05:06 in UTC, so the time must come back exactly as in kCanonical.
  shuffled["utc"] = "2025-03-04T07:06:07.089+02:00";
  EXPECT_EQ(safeStored(shuffled.dump(2)), kCanonical);
}

TEST(SafeStored, MissingActionAndRouteCountAsUnknown) {
  Json json = valid();
  json.erase("action");
  // A null route is treated like the erased action: both become "unknown" instead of failing the
  // record. The other keys are required, as the "without" rows further down show.
  json["route"] = nullptr;
  const auto stored = storedJson(json.dump());
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["action"], "unknown");
  EXPECT_EQ((*stored)["route"], "unknown");
}

TEST(SafeStored, KeepsSafeLocationsAmongTheFirstEightTexts) {
  const std::string own = "app/core/x.cpp:1:1";
  // The number and the null are skipped without being counted. The eight texts looked at are one
  // own location, the foreign path and six more own ones, so seven survive; late.cpp would be the
  // ninth text and is never reached, although its form is fine.
  const Json stack = {7,   own, "/home/alice/app/core/x.cpp:1:1", nullptr, own, own, own, own,
                      own, own, "app/core/late.cpp:9:9"};
  const auto stored = storedJson(with("stack", stack));
  ASSERT_TRUE(stored);
  // Eight texts are looked at; the foreign one counts among them.
  EXPECT_EQ((*stored)["stack"], Json(std::vector<std::string>(7, own)));
}

TEST(SafeStored, RejectsAnythingOutsideTheVocabularies) {
  struct Case {
    const char* name;
    std::string line;
  };
  // Down to the "without" rows, each line differs from a valid record in one key, so a failure
  // points at that key. One bad value rejects the whole record; nothing is repaired or left out.
  // New required keys need a row of both kinds.
  const std::vector<Case> cases = {
      {"free text source", with("source", "alice@example.com")},
      {"free text code", with("code", "failed: disk full")},
      {"free text stage", with("stage", "C:\\Users\\alice")},
      {"free text severity", with("severity", "fatal")},
      {"free text action", with("action", "login alice")},
      {"free text route", with("route", "https://10.0.0.1/")},
      {"capital incident", with("incident", "0123456789ABCDEF01234567")},
      {"short incident", with("incident", "0123456789abcdef")},
      {"free text incident", with("incident", "alice@example.com1234567")},
      {"negative mono", with("mono", -1)},
      {"fractional mono", with("mono", 1.5)},
      {"text mono", with("mono", "42")},
      {"status above 599", with("error", "http_600")},
      {"free text error", with("error", "connection refused by 10.0.0.1")},
      {"spaced version", with("version", "1.2.3 beta")},
      {"free text version", with("version", "alice")},
      {"free text build", with("build", "12a")},
      {"free text platform", with("platform", "Alice's PC")},
      {"free text utc", with("utc", "yesterday at alice's")},
      {"utc without zone", with("utc", "2025-03-04T05:06:07.089")},
      {"stack as text", with("stack", "app/core/x.cpp:1:1")},
      {"stack as object", with("stack", Json::object())},
      {"numeric source", with("source", 2)},
      {"without source", without("source")},
      {"without code", without("code")},
      {"without stage", without("stage")},
      {"without severity", without("severity")},
      {"without incident", without("incident")},
      {"without mono", without("mono")},
      {"without error", without("error")},
      {"without version", without("version")},
      {"without build", without("build")},
      {"without platform", without("platform")},
      {"without stack", without("stack")},
      {"without utc", without("utc")},
      {"array", "[]"},
      {"text", R"("alice")"},
      {"not json", "alice@example.com"},
      {"truncated", std::string(kCanonical).substr(0, 100)},
      {"empty", ""},
  };
  // A refusal is an empty optional even for broken JSON; an exception would fail the test.
  for (const Case& c : cases) EXPECT_EQ(safeStored(c.line), std::nullopt) << c.name;
}

TEST(SafeStored, LineLengthLimitCountsCharacters) {
  // The padding key is dropped, but the line's length still decides.
  const auto padded = [](std::size_t length, const std::string& unit) {
    Json json = valid();
    json["pad"] = "";
    // Measured with the empty pad key already in place, so each unit added below lengthens the
    // line by exactly one character and the dump ends at the requested length.
    const std::size_t base = json.dump().size();
    std::string pad;
    for (std::size_t i = base; i < length; ++i) pad += unit;
    json["pad"] = pad;
    return json.dump();
  };
  EXPECT_EQ(safeStored(padded(kStoredLineLimit, "x")), kCanonical);
  // One character over the limit refuses a record that is otherwise valid.
  EXPECT_EQ(safeStored(padded(kStoredLineLimit + 1, "x")), std::nullopt);
  // Two bytes each, one character each.
  EXPECT_EQ(safeStored(padded(kStoredLineLimit, "ж")), kCanonical);
}

TEST(IsFresh, WithinSevenDaysBackAndFiveMinutesAhead) {
  // 2025-03-11 at 05:00 UTC, which puts the oldest accepted time at 2025-03-04 05:00.
  const system_clock::time_point now = sys_days{year{2025} / 3 / 11} + hours{5};
  const auto recordAt = [](system_clock::time_point time) {
    Json json = valid();
    // formatUtc takes microseconds, while the system clock may be finer. It prints six digits when
    // needed, so the rows that miss a limit by one microsecond keep that difference in the text.
    json["utc"] = formatUtc(floor<microseconds>(time));
    return json.dump();
  };
  struct Case {
    const char* name;
    system_clock::time_point time;
    bool fresh;
  };
  // Both ends belong to the window: exactly seven days back and exactly 300 seconds ahead are
  // fresh, one microsecond further is not.
  const std::vector<Case> cases = {
      {"now", now, true},
      {"exactly seven days ago", now - days{7}, true},
      {"just over seven days ago", now - days{7} - microseconds{1}, false},
      {"eight days ago", now - days{8}, false},
      {"exactly 300 s ahead", now + seconds{300}, true},
      {"just over 300 s ahead", now + seconds{300} + microseconds{1}, false},
      {"ten minutes ahead", now + minutes{10}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isFresh(recordAt(c.time), now), c.fresh) << c.name;

  // A time that can't be read counts as not fresh, so callers need no separate check for broken
  // lines.
  EXPECT_FALSE(isFresh(with("utc", "yesterday"), now));
  EXPECT_FALSE(isFresh(without("utc"), now));
  EXPECT_FALSE(isFresh("[]", now));
  EXPECT_FALSE(isFresh("not json", now));
}

}  // namespace
}  // namespace orvantis
