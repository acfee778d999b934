#pragma once
// The answer of xray's metrics endpoint (GET /debug/vars), the part made of
// traffic counters: {"stats":{"inbound":{"<tag>":{"uplink":N,"downlink":N}},
// "outbound":{...},"user":{...}}}.

#include <string>
#include <vector>

#include "tools/xray-compat/stats_text.h"

namespace orvantis::xray_compat {

// Counters named "<inbound|outbound|user>>>><tag>>>>traffic>>><uplink|downlink>"
// go under their kind and tag; other counters are left out.
std::string FormatDebugVars(const std::vector<StatCounter>& counters);

}  // namespace orvantis::xray_compat
