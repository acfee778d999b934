/*
 * Gives the tests owned TCP sockets and blocking transfers over them. ListenLoopback and ConnectTo
 * start Winsock on first use and hold the new socket in a UniqueSocket, so an early return closes
 * it and yields an invalid one. The transfer functions borrow a bare SOCKET and leave closing to
 * its owner.
 */
#include "tests/support/win/winsock_loopback.h"

#include <ws2tcpip.h>

namespace orvantis::testing {
namespace {

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

UniqueSocket& UniqueSocket::operator=(UniqueSocket&& other) noexcept {
  // Without this check, assigning a socket to itself would close it.
  if (this != &other) {
    if (valid()) closesocket(socket_);
    socket_ = other.socket_;
    other.socket_ = INVALID_SOCKET;
  }
  return *this;
}

UniqueSocket::~UniqueSocket() {
  if (valid()) closesocket(socket_);
}

bool WinsockReady() {
  // A local static is initialised once even when several threads arrive together, so WSAStartup
  // runs a single time and its result is kept.
  static const bool ready = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

UniqueSocket ListenLoopback(std::uint16_t port) {
  if (!WinsockReady()) return {};
  UniqueSocket listener(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (!listener.valid()) return {};
  // Without exclusive use Windows lets another socket bind the same port.
  BOOL exclusive = TRUE;
  // Has to come before bind to have an effect on it.
  setsockopt(listener.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
             sizeof exclusive);
  const sockaddr_in address = Loopback(port);
  if (bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener.get(), SOMAXCONN) != 0) {
    return {};
  }
  return listener;
}

std::uint16_t BoundPort(SOCKET socket) {
  sockaddr_in address{};
  int length = sizeof address;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

std::uint16_t FreeLoopbackPort() {
  const UniqueSocket listener = ListenLoopback(0);
  // The port is read while the listener still holds it; the listener closes as the function
  // returns.
  return listener.valid() ? BoundPort(listener.get()) : 0;
}

UniqueSocket ConnectTo(const std::string& host, std::uint16_t port) {
  if (!WinsockReady()) return {};
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return {};
  UniqueSocket connection(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  const bool connected =
      connection.valid() && connect(connection.get(), found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0;
  // Freed only after connect, which reads the address out of this list.
  freeaddrinfo(found);
  if (!connected) return {};
  const DWORD timeout = 10000;
  // The limit applies to each recv, not to a whole read: a peer sending one byte every few seconds
  // never reaches it.
  setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  return connection;
}

bool SendAll(SOCKET socket, std::string_view data) {
  while (!data.empty()) {
    const int sent = send(socket, data.data(), static_cast<int>(data.size()), 0);
    if (sent <= 0) return false;
    // send may take only part of the data, so the rest goes round again.
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::optional<std::string> ReadExactly(SOCKET socket, std::size_t size) {
  std::string data(size, '\0');
  std::size_t have = 0;
  while (have < size) {
    const int count = recv(socket, data.data() + have, static_cast<int>(size - have), 0);
    if (count <= 0) return std::nullopt;
    have += static_cast<std::size_t>(count);
  }
  return data;
}

std::optional<std::string> ReadThrough(SOCKET socket, std::string_view terminator) {
  // Byte by byte, so nothing after the terminator is taken from the socket.
  std::string data;
  // The size is compared first, because the subtraction would wrap around while fewer bytes than
  // the terminator have arrived.
  while (data.size() < terminator.size() ||
         data.compare(data.size() - terminator.size(), terminator.size(), terminator) != 0) {
    char c = 0;
    if (recv(socket, &c, 1, 0) != 1) return std::nullopt;
    data += c;
  }
  return data;
}

std::string ReadUntilClosed(SOCKET socket) {
  std::string data;
  char buffer[4096];
  // Zero means an orderly close and a negative count an error or timeout; both end the loop and
  // keep what has arrived.
  for (int count; (count = recv(socket, buffer, sizeof buffer, 0)) > 0;) data.append(buffer, count);
  return data;
}

}  // namespace orvantis::testing
