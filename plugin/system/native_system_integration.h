#pragma once
// The plugin's SystemIntegration backed by the real operating system.

#include <memory>

#include "plugin/services/plugin_services.h"

namespace orvantis {

std::shared_ptr<SystemIntegration> MakeNativeSystemIntegration();

}  // namespace orvantis
