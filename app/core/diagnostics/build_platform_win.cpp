/*
 * Names the platform "windows" for identities in the Windows build.
 */
#include "app/core/diagnostics/diagnostic_identity.h"

namespace orvantis {

std::string_view buildPlatform() { return "windows"; }

}  // namespace orvantis
