/*
 * Fixes the text form of record times in both directions. formatUtc writes one strict form, while
 * parseUtc also accepts other zones, separators and fraction lengths, and gives nothing for
 * malformed text. The tests build their expected times with at().
 */
#include "app/core/diagnostics/utc_time.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orvantis {
namespace {

using namespace std::chrono;

// The last argument is the whole fraction in microseconds, so 89000 stands for .089 seconds.
UtcTime at(int y, unsigned mo, unsigned d, int h, int mi, int s, int micros) {
  return sys_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{s} + microseconds{micros};
}

TEST(UtcTime, MillisecondsAlwaysMicrosecondsWhenNotZero) {
  struct Case {
    UtcTime time;
    const char* text;
  };
  const std::vector<Case> cases = {
      {at(2025, 3, 4, 5, 6, 7, 0), "2025-03-04T05:06:07.000Z"},
      {at(2025, 3, 4, 5, 6, 7, 89000), "2025-03-04T05:06:07.089Z"},
      {at(2025, 3, 4, 5, 6, 7, 89123), "2025-03-04T05:06:07.089123Z"},
      {at(2025, 3, 4, 5, 6, 7, 5), "2025-03-04T05:06:07.000005Z"},
      {at(2024, 2, 29, 23, 59, 59, 999999), "2024-02-29T23:59:59.999999Z"},
  };
  // Each row is checked both ways, so formatting and parsing must lose nothing down to a
  // microsecond.
  for (const Case& c : cases) {
    EXPECT_EQ(formatUtc(c.time), c.text);
    EXPECT_EQ(parseUtc(c.text), c.time) << c.text;
  }
}

TEST(UtcTime, ParsesZonesAndFractions) {
  const UtcTime expected = at(2025, 3, 4, 5, 6, 7, 89000);
  // These all name the same instant: 03:36 at -01:30 is 05:06 UTC. Digits after the sixth are cut
  // off, so .089000999 is 89000 microseconds.
  for (const char* text :
       {"2025-03-04T05:06:07.089Z", "2025-03-04t05:06:07.089z", "2025-03-04 05:06:07.089Z",
        "2025-03-04T05:06:07,089Z", "2025-03-04T07:06:07.089+02:00", "2025-03-04T07:06:07.089+0200",
        "2025-03-04T07:06:07.089+02", "2025-03-04T03:36:07.089-01:30",
        "2025-03-04T05:06:07.089000999Z"}) {
    EXPECT_EQ(parseUtc(text), expected) << text;
  }
  EXPECT_EQ(parseUtc("2025-03-04T05:06:07Z"), at(2025, 3, 4, 5, 6, 7, 0));
  // Removing the offset may change the date: 01:00 at +02:00 is 23:00 on the day before.
  EXPECT_EQ(parseUtc("2025-03-05T01:00:00+02:00"), at(2025, 3, 4, 23, 0, 0, 0));
}

TEST(UtcTime, RefusesMalformedTimes) {
  // A zone is required, 24:00:00 and second 60 are refused, and the date must exist, so February
  // 30 fails.
  for (const char* text :
       {"", "2025-03-04T05:06:07", "2025-03-04T05:06:07.089", "2025-03-04", "2025-3-4T05:06:07Z",
        "2025-02-30T05:06:07Z", "2025-13-01T05:06:07Z", "2025-03-04T24:00:00Z",
        "2025-03-04T05:60:00Z", "2025-03-04T05:06:60Z", "2025-03-04T05:06:07.Z",
        "2025-03-04T05:06:07ZZ", "2025-03-04T05:06:07+24:00", "2025-03-04T05:06:07+02:",
        "2025-03-04T05:06:07+02:60", "2025-03-04X05:06:07Z", "yesterday"}) {
    EXPECT_EQ(parseUtc(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace orvantis
