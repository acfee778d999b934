#include "app/core/diagnostics/diagnostic_identity.h"

namespace orvantis {

// The POSIX builds are the Linux builds.
std::string_view buildPlatform() { return "linux"; }

}  // namespace orvantis
