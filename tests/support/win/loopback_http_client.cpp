/*
 * Plays the client's part over blocking sockets in two exchanges: the SOCKS5 handshake, which
 * hands back a connected socket, and one HTTP GET, which reads until the server closes. The socket
 * from the first can carry the second.
 */
#include "tests/support/win/loopback_http_client.h"

namespace orvantis::testing {

UniqueSocket Socks5Connect(std::uint16_t proxyPort, const std::string& host, std::uint16_t port) {
  UniqueSocket connection = ConnectLoopback(proxyPort);
  // The explicit length 3 keeps the final zero byte, at which a plain literal would end.
  if (!connection.valid() || !SendAll(connection.get(), std::string("\x05\x01\x00", 3))) return {};
  const std::optional<std::string> method = ReadExactly(connection.get(), 2);
  if (!method || *method != std::string("\x05\x00", 2)) return {};
  std::string request("\x05\x01\x00\x03", 4);
  request += static_cast<char>(host.size());
  request += host;
  // The port goes high byte first: 8080 is 0x1F90 and is sent as 1F, then 90.
  request += static_cast<char>(port >> 8);
  request += static_cast<char>(port & 0xff);
  if (!SendAll(connection.get(), request)) return {};
  // The reply's bound address is IPv4 here: 10 bytes in all.
  const std::optional<std::string> reply = ReadExactly(connection.get(), 10);
  if (!reply || (*reply)[0] != 5 || (*reply)[1] != 0) return {};
  return connection;
}

std::optional<std::string> HttpGetBody(SOCKET connected, std::string_view target, std::string_view host) {
  const std::string request = "GET " + std::string(target) + " HTTP/1.1\r\nHost: " + std::string(host) +
                              "\r\nConnection: close\r\n\r\n";
  if (!SendAll(connected, request)) return std::nullopt;
  const std::string answer = ReadUntilClosed(connected);
  const std::size_t headEnd = answer.find("\r\n\r\n");
  // With position 0, rfind tests the start of the answer only and does not search further.
  if (answer.rfind("HTTP/1.1 200 ", 0) != 0 || headEnd == std::string::npos) return std::nullopt;
  return answer.substr(headEnd + 4);
}

}  // namespace orvantis::testing
