#include "tests/support/loopback_http_client.h"

#include "tests/support/loopback_socket.h"

namespace orvantis::testing {

std::optional<std::string> HttpGetBody(int connected_fd, std::string_view target, std::string_view host) {
  std::string request = "GET ";
  request.append(target).append(" HTTP/1.1\r\nHost: ").append(host).append("\r\nConnection: close\r\n\r\n");
  if (!SendAll(connected_fd, request)) return std::nullopt;
  const std::string answer = ReadUntilClosed(connected_fd);
  const auto header_end = answer.find("\r\n\r\n");
  if (!answer.starts_with("HTTP/1.1 200 ") || header_end == std::string::npos) return std::nullopt;
  return answer.substr(header_end + 4);
}

}  // namespace orvantis::testing
