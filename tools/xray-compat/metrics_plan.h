#pragma once
// xray's metrics endpoint (`metrics.listen`), which v2ray 4.34 lacks: the
// adapter answers GET /debug/vars there itself, from v2ray's StatsService on
// the api listener of the same configuration.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/xray-compat/listen_address.h"

namespace orvantis::xray_compat {

struct MetricsPlan {
  ListenAddress listen;     // where /debug/vars is served
  std::string statsServer;  // host:port of v2ray's StatsService
};

// None without a `metrics.listen`, and none when the configuration has no
// `api.listen` with "StatsService" among its services (v2ray's counters are
// unreachable then: the endpoint is left out, as on a core without one).
// Throws UntranslatableConfig when `metrics.listen` is not HOST:PORT.
std::optional<MetricsPlan> ReadMetricsPlan(const nlohmann::ordered_json& config);

}  // namespace orvantis::xray_compat
