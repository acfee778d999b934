#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "plugin/platform/loopback_ports.h"

namespace orvantis::platform {
namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Owns one descriptor and closes it on every way out of a function. Copying is ruled out because
// two owners would close the same number twice. The descriptor is negative when creation failed,
// which callers check first.
class Socket {
 public:
  Socket() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool IsPortFree(int port) {
  Socket socket;
  if (socket.fd() < 0) return false;
  // The core's listeners reuse addresses, so a port whose last connection is
  // still in TIME_WAIT is free for it too.
  const int reuse = 1;
  setsockopt(socket.fd(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  const sockaddr_in address = Loopback(port);
  return bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

int FindFreePort() {
  Socket socket;
  if (socket.fd() < 0) return 0;
  // Port 0 lets the kernel choose; getsockname then reads the choice back. The function itself
  // returns 0 for failure, which is not a port one can connect to.
  sockaddr_in address = Loopback(0);
  if (bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 0;
  socklen_t length = sizeof address;
  if (getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

bool AcceptsConnections(int port, std::chrono::milliseconds timeout) {
  Socket socket;
  if (socket.fd() < 0) return false;
  // A blocking connect could outlast the timeout. Reading the flags first keeps those already set.
  fcntl(socket.fd(), F_SETFL, fcntl(socket.fd(), F_GETFL) | O_NONBLOCK);
  const sockaddr_in address = Loopback(port);
  if (connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return true;
  }
  if (errno != EINPROGRESS) return false;
  pollfd entry{socket.fd(), POLLOUT, 0};
  if (poll(&entry, 1, static_cast<int>(timeout.count())) != 1) return false;
  int error = 0;
  socklen_t length = sizeof error;
  // A failed attempt makes the socket writable as well, so the stored error decides.
  return getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

}  // namespace orvantis::platform
