/*
 * Passes the two traffic totals from one process to another over loopback. The serving side
 * handles one connection at a time and writes the current counters as a line of text; the query
 * side parses that line, and a separate formatter turns the result into JSON.
 */
#include "tests/support/standin_core/stats_server.h"

#include <sstream>

namespace orvantis::standin {

void ServeStats(testing::UniqueSocket listener, const TrafficCounters& counters) {
  for (;;) {
    testing::UniqueSocket client(accept(listener.get(), nullptr, nullptr));
    if (!client.valid()) continue;
    const std::optional<std::string> line = testing::ReadThrough(client.get(), "\n");
    // The comparison includes the newline; a different line gets no answer.
    if (line && *line == "stats\n") {
      // The counters are loaded one after the other, so under traffic the pair need not belong to
      // one instant.
      testing::SendAll(client.get(), std::to_string(counters.uplink.load()) + " " +
                                         std::to_string(counters.downlink.load()) + "\n");
    }
  }
}

std::optional<Totals> QueryStats(std::uint16_t port) {
  const testing::UniqueSocket connection = testing::ConnectLoopback(port);
  if (!connection.valid() || !testing::SendAll(connection.get(), "stats\n")) return std::nullopt;
  const std::optional<std::string> answer = testing::ReadThrough(connection.get(), "\n");
  Totals totals;
  // Both numbers must parse; a lone one counts as no answer.
  if (!answer || !(std::istringstream(*answer) >> totals.uplink >> totals.downlink)) return std::nullopt;
  return totals;
}

std::string StatsQueryText(const Totals& totals) {
  const auto entry = [](const char* direction, std::int64_t value) {
    return std::string("        {\n            \"name\": \"outbound>>>proxy>>>traffic>>>") + direction +
           "\",\n            \"value\": " + std::to_string(value) + "\n        }";
  };
  return "{\n    \"stat\": [\n" + entry("uplink", totals.uplink) + ",\n" + entry("downlink", totals.downlink) +
         "\n    ]\n}\n";
}

}  // namespace orvantis::standin
