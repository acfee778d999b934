#pragma once
// Console commands of the tunnel set-up (routes, adapter settings).

#include <string>

namespace orvantis::engine {

// Runs `command` through the system's command interpreter, hidden, for at
// most 30 seconds; answers its exit code, or -1 when it did not start, did
// not finish or its code could not be read. The output is never kept.
int RunHidden(const std::string& command);

}  // namespace orvantis::engine
