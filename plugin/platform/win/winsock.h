#pragma once
// Winsock must be started once per process before any socket call.

namespace orvantis::platform {

// Starts it on first use; false when it cannot be started.
bool WinsockReady();

}  // namespace orvantis::platform
