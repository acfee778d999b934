#pragma once
// Text-level checks and rewrites of a core configuration that work on any
// text, well-formed JSON or not.

#include <string>
#include <string_view>

namespace orvantis::engine {

// Braces and brackets balance outside strings and every string is closed.
// Nothing else is validated; an empty text passes.
bool IsBalancedConfig(std::string_view config);

}  // namespace orvantis::engine

namespace native_diagnostics {

// Every top-level "log" member becomes the object that switches all of the
// core's logging off; a configuration without one gets it inserted after its
// first brace. A text without a brace is returned unchanged.
std::string DisableCoreLogs(std::string_view config);

}  // namespace native_diagnostics
