// The samples of a watched session: the median, spikes, the summary, and the
// bound on how many are kept.

#include <gtest/gtest.h>

#include "app/core/probes/measurement.h"
#include "app/core/probes/session_samples.h"

namespace orvantis::probes {
namespace {

// Feeds hand-computed samples to median and SessionSamples and compares the results exactly, then
// checks the JSON text of a Measurement. Samples enter through add(), and isSpike(), summary() and
// values() all answer from what has been kept so far, so the order of the calls matters.
TEST(Median, MiddleOrRoundedMeanOfTheTwoMiddles) {
  struct Case {
    std::vector<int> values;
    int expected;
  };
  // Input need not be sorted, and halves round up: 4 and 1 average 2.5 and give 3; 10, 1, 4, 3 has
  // the middles 3 and 4 and gives 4.
  const Case cases[] = {{{7}, 7}, {{3, 1, 2}, 2}, {{4, 1}, 3}, {{1, 2}, 2}, {{10, 1, 4, 3}, 4}, {{5, 5, 9, 100}, 7}};
  for (const Case& c : cases) EXPECT_EQ(median(c.values), c.expected);
}

TEST(SessionSamples, SpikesNeedTwoEarlierSamplesAndTripleTheMedianAndAtLeast800) {
  struct Case {
    std::vector<int> earlier;
    int delay;
    bool spike;
  };
  // Both limits are inclusive and the higher one decides: a median of 100 triples to 300, so 800
  // applies, while 400 triples to 1200.
  const Case cases[] = {
      {{}, 5000, false},
      {{100}, 5000, false},
      {{100, 100}, 800, true},
      {{100, 100}, 799, false},
      {{400, 400}, 1199, false},
      {{400, 400}, 1200, true},
      {{100, 100, 2000, 2000}, 2000, false},  // median 2000: limit 6000
  };
  for (const Case& c : cases) {
    SessionSamples samples;
    for (int d : c.earlier) samples.add(d);
    // The delay is judged without being added, so it does not shift the median it is compared
    // with.
    EXPECT_EQ(samples.isSpike(c.delay), c.spike) << c.delay;
  }
}

TEST(SessionSamples, SummaryOnlyBeyondTwoSamples) {
  SessionSamples samples;
  samples.add(100);
  samples.add(120);
  EXPECT_EQ(samples.summary(), std::nullopt);
  samples.add(300);
  samples.add(80);
  // Median 110; distances 10, 10, 190, 30: mean 60.
  EXPECT_EQ(samples.summary(), (SessionSummary{110, 300, 60}));
}

TEST(SessionSamples, KeepsTheLatest240) {
  SessionSamples samples;
  for (int i = 1; i <= 1000; ++i) samples.add(i);
  const std::vector<int> kept = samples.values();
  ASSERT_EQ(kept.size(), SessionSamples::kLimit);
  // The oldest samples go first: 1000 - 240 + 1 = 761.
  EXPECT_EQ(kept.front(), 761);
  EXPECT_EQ(kept.back(), 1000);
  EXPECT_EQ(samples.summary()->worst, 1000);
}

TEST(MeasurementJson, DelayOnlyWhenOkErrorOnlyWhenNot) {
  struct Case {
    Measurement measurement;
    const char* json;
  };
  // delay_ms stays present as null on failure, whereas error is left out when there is none or
  // when ok is true. Comparing the dumped text also fixes the order of the keys.
  const Case cases[] = {
      {{"N", "VLESS", "node", true, 42, std::nullopt},
       R"({"node":"N","protocol":"VLESS","probe":"node","ok":true,"delay_ms":42})"},
      {{"N", "VLESS", "tcp", false, std::nullopt, QStringLiteral("network")},
       R"({"node":"N","protocol":"VLESS","probe":"tcp","ok":false,"delay_ms":null,"error":"network"})"},
      {{"N", "VLESS", "tcp", false, std::nullopt, std::nullopt},
       R"({"node":"N","protocol":"VLESS","probe":"tcp","ok":false,"delay_ms":null})"},
      {{"без VPN", "напрямую", "baseline", true, 7, QStringLiteral("ignored")},
       R"({"node":"без VPN","protocol":"напрямую","probe":"baseline","ok":true,"delay_ms":7})"},
  };
  for (const Case& c : cases) EXPECT_EQ(toJson(c.measurement).dump(), c.json);
}

}  // namespace
}  // namespace orvantis::probes
