#pragma once
// TCP ports on 127.0.0.1.

#include <chrono>

namespace orvantis::platform {

// True when 127.0.0.1:port can be bound right now.
bool IsPortFree(int port);
// A port the system hands out for 127.0.0.1, or 0.
int FindFreePort();
// True when a TCP connection to 127.0.0.1:port is accepted within `timeout`.
bool AcceptsConnections(int port, std::chrono::milliseconds timeout);

}  // namespace orvantis::platform
