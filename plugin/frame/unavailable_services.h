#pragma once
// Services that refuse every request: what the plugin offers until the
// connection engine and the system services are linked in. Each call fails
// the way the real service reports failure, so callers take their error paths.

#include "plugin/frame/plugin_services.h"

namespace orvantis {

PluginServices MakeUnavailableServices();

}  // namespace orvantis
