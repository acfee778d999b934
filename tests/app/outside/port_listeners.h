#pragma once
// Who listens on a port of 127.0.0.1, read from /proc (Linux): a test checks
// that its own processes let go of a port even when another program on the
// machine takes the same port at once.

#include <sys/types.h>

#include <cstdint>
#include <set>

namespace orvantis::testing {

// The processes holding a listening IPv4 TCP socket on `port`.
std::set<pid_t> listenersOn(std::uint16_t port);

// True when `pid` is this process or was started by it, directly or further down.
bool startedHere(pid_t pid);

}  // namespace orvantis::testing
