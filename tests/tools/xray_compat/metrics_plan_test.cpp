/*
 * Checks when ReadMetricsPlan makes a plan from a config and when it refuses to. A table of whole
 * JSON configs covers both outcomes, and for each planned row the listen host, the port and the
 * stats server address are compared. A second test expects UntranslatableConfig for listen values
 * that are not a host with a usable port.
 */
#include "tools/xray-compat/metrics_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/xray-compat/config_translation.h"

namespace orvantis::xray_compat {
namespace {

using Json = nlohmann::ordered_json;

// A bare member without outer braces, so a test can put it after another member or wrap it alone
// as "{" + kStatsApi + "}".
const std::string kStatsApi = R"("api": {"tag": "api", "listen": "127.0.0.1:10085", "services": ["StatsService"]})";

TEST(MetricsPlan, ServesMetricsListenFromTheApiStatsService) {
  struct Case {
    const char* name;
    std::string config;
    bool planned;
    std::string host;
    int port = 0;
    std::string statsServer;
  };
  const std::vector<Case> cases = {
      {"loopback", R"({"metrics": {"tag": "m", "listen": "127.0.0.1:11111"}, )" + kStatsApi + "}", true,
       "127.0.0.1", 11111, "127.0.0.1:10085"},
      {"IPv6 on both", R"({"metrics": {"listen": "[::1]:11111"},
                            "api": {"tag": "a", "listen": "[::1]:10085", "services": ["StatsService"]}})",
       true, "::1", 11111, "[::1]:10085"},
      {"no metrics", "{" + kStatsApi + "}", false},
      {"metrics by tag only (routed, not listened)", R"({"metrics": {"tag": "m"}, )" + kStatsApi + "}", false},
      {"no api", R"({"metrics": {"listen": "127.0.0.1:11111"}})", false},
      {"api without a listener", R"({"metrics": {"listen": "127.0.0.1:11111"},
                                     "api": {"tag": "api", "services": ["StatsService"]}})",
       false},
      {"api without the StatsService", R"({"metrics": {"listen": "127.0.0.1:11111"},
                                           "api": {"tag": "api", "listen": "127.0.0.1:1", "services": ["LoggerService"]}})",
       false},
  };
  for (const Case& c : cases) {
    const std::optional<MetricsPlan> plan = ReadMetricsPlan(Json::parse(c.config));
    ASSERT_EQ(plan.has_value(), c.planned) << c.name;
    // Rows that expect no plan leave the remaining fields at their defaults, so there is nothing
    // further to compare.
    if (!plan) continue;
    // The host loses its IPv6 brackets ("[::1]:11111" gives "::1") while statsServer keeps them,
    // as "[::1]:10085".
    EXPECT_EQ(plan->listen.host, c.host) << c.name;
    EXPECT_EQ(plan->listen.port, c.port) << c.name;
    EXPECT_EQ(plan->statsServer, c.statsServer) << c.name;
  }
}

TEST(MetricsPlan, RefusesAListenThatIsNoAddress) {
  // Entries are JSON text, quotes included, so that the last can be a number instead of a string.
  // The others have no port, port 0, and 65536, one past the highest port.
  for (const char* listen : {R"("127.0.0.1")", R"("127.0.0.1:0")", R"("127.0.0.1:65536")", "11111"}) {
    const Json config = Json::parse(std::string(R"({"metrics": {"listen": )") + listen + "}, " + kStatsApi + "}");
    EXPECT_THROW(ReadMetricsPlan(config), UntranslatableConfig) << listen;
  }
}

}  // namespace
}  // namespace orvantis::xray_compat
