#pragma once
// A one-shot HTTP/1.1 GET over an already connected socket, for tests.

#include <optional>
#include <string>
#include <string_view>

namespace orvantis::testing {

// Sends "GET <target>" with "Host: <host>" and "Connection: close", reads the
// answer to its end and returns the body of a 200 answer; empty otherwise.
// `target` is "/path" for a server, "http://host:port/path" for an HTTP proxy.
std::optional<std::string> HttpGetBody(int connected_fd, std::string_view target, std::string_view host);

}  // namespace orvantis::testing
