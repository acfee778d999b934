#pragma once
// The plugin's ProgramCatalogue backed by the real operating system.

#include <memory>

#include "plugin/services/plugin_services.h"

namespace orvantis {

std::shared_ptr<ProgramCatalogue> MakeNativeProgramCatalogue();

}  // namespace orvantis
