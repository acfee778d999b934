#pragma once
// The client side of the Windows proxy tests: SOCKS5 CONNECT without
// authentication (RFC 1928) and a one-shot HTTP/1.1 GET.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/win/winsock_loopback.h"

namespace orvantis::testing {

// A connection to host:port through the SOCKS5 proxy on 127.0.0.1:proxyPort,
// ready for the application's bytes; invalid when the proxy refuses.
UniqueSocket Socks5Connect(std::uint16_t proxyPort, const std::string& host, std::uint16_t port);

// Sends "GET <target>" with "Host: <host>" and "Connection: close", reads the
// answer to its end and returns the body of a 200 answer; none otherwise.
// `target` is "/path" for a server, "http://host:port/path" for an HTTP proxy.
std::optional<std::string> HttpGetBody(SOCKET connected, std::string_view target, std::string_view host);

}  // namespace orvantis::testing
