#pragma once
// The stand-in core's statistics interface: a private one-line protocol on
// the api port ("stats\n" → "<uplink> <downlink>\n"), and the query side that
// `api statsquery` runs in a second process, printing the real core's format.

#include <cstdint>
#include <optional>
#include <string>

#include "tests/support/standin_core/relay.h"

namespace orvantis::standin {

// Answers queries on `listener` until the process ends.
void ServeStats(testing::UniqueSocket listener, const TrafficCounters& counters);

struct Totals {
  std::int64_t uplink = 0;
  std::int64_t downlink = 0;
};

// Asks the stand-in listening on 127.0.0.1:port; none when it does not answer.
std::optional<Totals> QueryStats(std::uint16_t port);

// The totals as the real core's `api statsquery` prints them.
std::string StatsQueryText(const Totals& totals);

}  // namespace orvantis::standin
