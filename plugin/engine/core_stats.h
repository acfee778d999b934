#pragma once
// Reading the core's traffic counters and finding its statistics interface.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "plugin/services/plugin_services.h"

namespace orvantis::engine {

inline constexpr char kDefaultApiAddress[] = "127.0.0.1:10085";
inline constexpr char kProxyUplinkCounter[] = "outbound>>>proxy>>>traffic>>>uplink";
inline constexpr char kProxyDownlinkCounter[] = "outbound>>>proxy>>>traffic>>>downlink";

using CounterMap = std::map<std::string, std::int64_t>;

// Line-based reading of `api statsquery -s … -pattern ""` output: a "name"
// line and a "value" line, stored when a line with a closing brace follows.
CounterMap ParseStatsQueryLines(std::string_view output);

// The traffic of the outbound tagged "proxy" only; other counters (inbounds,
// the direct outbound) would count the same bytes twice.
TrafficTotals ProxyTraffic(const CounterMap& counters);

// Entry-based reading of `api statsquery -server=…` output: the "stat" list's
// objects; only the proxy outbound's counters are added up. None when the
// output has no "stat" list (the query failed).
std::optional<TrafficTotals> ParseTunnelStats(std::string_view output);

// The statistics interface named in a configuration's "api" section
// ("listen", or "address" and "port"); none without one.
std::optional<std::string> DetectApiAddressInConfig(std::string_view config);

}  // namespace orvantis::engine

namespace vpn_stats {

// The statistics interface of a tunnel configuration: its "api" listen
// address when that is 127.0.0.1 with a port in 1–65535, else the default.
std::string ApiAddress(std::string_view config);

}  // namespace vpn_stats
