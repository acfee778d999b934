#pragma once
// TCP on 127.0.0.1 with Winsock, for tests and the stand-in core: an owned
// socket, listening, connecting, and blocking reads and writes.

#include <winsock2.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvantis::testing {

// A socket closed with the object.
class UniqueSocket {
 public:
  UniqueSocket() = default;
  explicit UniqueSocket(SOCKET socket) : socket_(socket) {}
  UniqueSocket(UniqueSocket&& other) noexcept : socket_(other.socket_) { other.socket_ = INVALID_SOCKET; }
  UniqueSocket& operator=(UniqueSocket&& other) noexcept;
  UniqueSocket(const UniqueSocket&) = delete;
  UniqueSocket& operator=(const UniqueSocket&) = delete;
  ~UniqueSocket();

  SOCKET get() const { return socket_; }
  bool valid() const { return socket_ != INVALID_SOCKET; }

 private:
  SOCKET socket_ = INVALID_SOCKET;
};

// Starts Winsock once for the process; false when it cannot.
bool WinsockReady();

// A listener on 127.0.0.1:port (0: any free port); invalid when the port is taken.
UniqueSocket ListenLoopback(std::uint16_t port);
// The local port a socket is bound to, or 0.
std::uint16_t BoundPort(SOCKET socket);
// A port on 127.0.0.1 that was free a moment ago.
std::uint16_t FreeLoopbackPort();

// A connection to host:port (an IPv4 literal or a name); reads on it time out
// after 10 s. Invalid when nothing accepts.
UniqueSocket ConnectTo(const std::string& host, std::uint16_t port);
inline UniqueSocket ConnectLoopback(std::uint16_t port) { return ConnectTo("127.0.0.1", port); }

bool SendAll(SOCKET socket, std::string_view data);
// Exactly `size` bytes; none when the peer closes or a read fails first.
std::optional<std::string> ReadExactly(SOCKET socket, std::size_t size);
// Bytes up to and including `terminator`; none when the connection ends first.
std::optional<std::string> ReadThrough(SOCKET socket, std::string_view terminator);
// Everything until the peer closes (or a read fails).
std::string ReadUntilClosed(SOCKET socket);

}  // namespace orvantis::testing
