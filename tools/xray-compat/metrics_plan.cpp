/*
 * Reads two listen addresses out of the configuration: the one to serve metrics on and the one to
 * fetch counters from. The first is parsed before the api section is looked at, so a malformed
 * metrics.listen throws even when no plan would come of it.
 */
#include "tools/xray-compat/metrics_plan.h"

#include <algorithm>

#include "tools/xray-compat/config_translation.h"

namespace orvantis::xray_compat {
namespace {

using Json = nlohmann::ordered_json;

bool ServesStats(const Json& api) {
  const auto services = api.find("services");
  return services != api.end() && services->is_array() &&
         std::find(services->begin(), services->end(), Json("StatsService")) != services->end();
}

}  // namespace

std::optional<MetricsPlan> ReadMetricsPlan(const Json& config) {
  if (!config.is_object()) return std::nullopt;
  const auto metrics = config.find("metrics");
  if (metrics == config.end() || !metrics->is_object() || !metrics->contains("listen")) return std::nullopt;
  if (!(*metrics)["listen"].is_string()) throw UntranslatableConfig("metrics.listen must be a string");
  MetricsPlan plan;
  plan.listen = ParseListen((*metrics)["listen"].get<std::string>(), "metrics.listen");

  const auto api = config.find("api");
  if (api == config.end() || !api->is_object() || !api->contains("listen") || !(*api)["listen"].is_string() ||
      !ServesStats(*api)) {
    return std::nullopt;
  }
  const ListenAddress stats = ParseListen((*api)["listen"].get<std::string>(), "api.listen");
  // ParseListen took the brackets off; an IPv6 host needs them back before a port is added, so
  // "::1" and 10085 give "[::1]:10085".
  plan.statsServer = (stats.host.find(':') != std::string::npos ? "[" + stats.host + "]" : stats.host) + ":" +
                     std::to_string(stats.port);
  return plan;
}

}  // namespace orvantis::xray_compat
