/*
 * Opens a loopback connection to a SOCKS5 proxy and takes it through greeting, CONNECT request and
 * reply in that fixed order. Each reply is read to its exact length, so on success the returned
 * socket stands at the first byte of the tunnelled stream.
 */
#include "tests/support/socks5_client.h"

#include <arpa/inet.h>

#include <optional>

namespace orvantis::testing {
namespace {

UniqueFd Fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return UniqueFd();
}

std::string ConnectRequest(const std::string& host, std::uint16_t port) {
  std::string request = {'\x05', '\x01', '\x00'};
  in_addr ipv4{};
  if (inet_pton(AF_INET, host.c_str(), &ipv4) == 1) {
    request += '\x01';
    // inet_pton has already stored the address in network order, so its four bytes go out as they
    // lie in memory.
    request.append(reinterpret_cast<const char*>(&ipv4), 4);
  } else {
    request += '\x03';
    // The length has to fit one byte, which is why the caller turns away hosts over 255 bytes
    // first.
    request += static_cast<char>(host.size());
    request += host;
  }
  // High byte first: port 8080 (0x1F90) goes out as 0x1F, 0x90.
  request += static_cast<char>(port >> 8);
  request += static_cast<char>(port & 0xff);
  return request;
}

}  // namespace

UniqueFd Socks5Connect(std::uint16_t proxy_port, const std::string& host, std::uint16_t port,
                       std::string* error) {
  UniqueFd proxy = ConnectLoopback(proxy_port);
  if (!proxy.valid()) return Fail(error, "the proxy does not accept connections");

  // Greeting: version 5, one method, "no authentication".
  if (!SendAll(proxy.get(), std::string{'\x05', '\x01', '\x00'})) return Fail(error, "greeting not sent");
  const auto method = ReadExactly(proxy.get(), 2);
  if (!method || (*method)[0] != '\x05' || (*method)[1] != '\x00') {
    return Fail(error, "the proxy wants authentication or is not SOCKS5");
  }

  if (host.size() > 255 || !SendAll(proxy.get(), ConnectRequest(host, port))) {
    return Fail(error, "connect request not sent");
  }
  // Reply: version, status, reserved, address type, then the bound address and port.
  const auto head = ReadExactly(proxy.get(), 4);
  if (!head || (*head)[0] != '\x05') return Fail(error, "no SOCKS5 reply");
  if ((*head)[1] != '\x00') {
    return Fail(error, "the proxy refused, status " + std::to_string(static_cast<unsigned char>((*head)[1])));
  }
  // The bound address is not used but must be consumed, or its bytes would look like the
  // application's data. An unknown type leaves this empty and ends as malformed.
  std::optional<std::string> bound;
  switch ((*head)[3]) {
    case '\x01': bound = ReadExactly(proxy.get(), 4 + 2); break;
    case '\x04': bound = ReadExactly(proxy.get(), 16 + 2); break;
    case '\x03': {
      const auto length = ReadExactly(proxy.get(), 1);
      if (length) bound = ReadExactly(proxy.get(), static_cast<unsigned char>((*length)[0]) + 2u);
      break;
    }
  }
  if (!bound) return Fail(error, "malformed SOCKS5 reply");
  return proxy;
}

}  // namespace orvantis::testing
