/*
 * Answers questions about loopback TCP ports by trying them: binding shows whether a port is free
 * or picks one, connecting shows whether somebody listens. Each probe uses its own socket, closed
 * on return, so an answer describes that moment and reserves nothing. The one-time Winsock start
 * that each socket depends on lives here too.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "plugin/platform/loopback_ports.h"
#include "plugin/platform/win/winsock.h"

namespace orvantis::platform {
namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Ports are 0 to 65535; the cast keeps the low 16 bits, so 65617 would turn into 81.
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

class Socket {
 public:
  Socket() : socket_(WinsockReady() ? ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) : INVALID_SOCKET) {}
  ~Socket() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
  }
  // A copy would close the same socket twice.
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  SOCKET get() const { return socket_; }

 private:
  SOCKET socket_;
};

}  // namespace

bool WinsockReady() {
  // The static runs the startup once, even with several threads arriving together, and a failure
  // is remembered as well.
  static const bool ready = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

bool IsPortFree(int port) {
  Socket socket;
  if (socket.get() == INVALID_SOCKET) return false;
  // Without exclusive use Windows lets a second socket bind a port in use.
  BOOL exclusive = TRUE;
  setsockopt(socket.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
             sizeof exclusive);
  const sockaddr_in address = Loopback(port);
  return bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// Binding to port 0 lets the system choose, and getsockname tells which port it took. 0 as the
// result means failure.
int FindFreePort() {
  Socket socket;
  if (socket.get() == INVALID_SOCKET) return 0;
  sockaddr_in address = Loopback(0);
  if (bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 0;
  int length = sizeof address;
  if (getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

bool AcceptsConnections(int port, std::chrono::milliseconds timeout) {
  Socket socket;
  if (socket.get() == INVALID_SOCKET) return false;
  u_long nonBlocking = 1;
  ioctlsocket(socket.get(), FIONBIO, &nonBlocking);
  const sockaddr_in address = Loopback(port);
  if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return true;
  }
  if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
  fd_set writable;
  // Winsock reports a refused connection in the exception set; without it a refusal would use up
  // the whole timeout.
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(socket.get(), &writable);
  FD_SET(socket.get(), &failed);
  // Split into seconds and microseconds: 1500 ms becomes 1 and 500000.
  timeval wait{static_cast<long>(timeout.count() / 1000), static_cast<long>((timeout.count() % 1000) * 1000)};
  return select(0, nullptr, &writable, &failed, &wait) == 1 && FD_ISSET(socket.get(), &writable);
}

}  // namespace orvantis::platform
