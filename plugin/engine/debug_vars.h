#pragma once
// Reading the core's metrics answer (GET /debug/vars): its "stats" member
// holds per-tag byte counters,
// {"stats":{"inbound":{"<tag>":{"uplink":N,"downlink":N}},"outbound":{...}}}.

#include <optional>
#include <string_view>

#include "plugin/services/plugin_services.h"

namespace orvantis::engine {

// The outbound tagged "proxy" (as with `api statsquery`: other tags would
// count the same bytes twice); zero while the core has no counter for it.
// None when the text is not JSON, has no "stats" object, or a counter of the
// proxy outbound is not a whole number.
std::optional<TrafficTotals> ProxyTrafficFromDebugVars(std::string_view json);

}  // namespace orvantis::engine
