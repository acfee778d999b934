#pragma once
// The client side of SOCKS5 CONNECT without authentication (RFC 1928), for
// tests that send traffic through a local proxy inbound.

#include <cstdint>
#include <string>

#include "tests/support/loopback_socket.h"

namespace orvantis::testing {

// A connection to host:port through the SOCKS5 proxy on 127.0.0.1:proxy_port,
// ready for the application's bytes. `host` is an IPv4 literal or a domain
// name. Invalid when the proxy cannot be reached or refuses; `error`, when
// given, then says why.
UniqueFd Socks5Connect(std::uint16_t proxy_port, const std::string& host, std::uint16_t port,
                       std::string* error = nullptr);

}  // namespace orvantis::testing
