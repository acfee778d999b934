#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "plugin/platform/loopback_connection.h"

namespace orvantis::platform {
namespace {

// An error or hang-up on the socket counts as ready too, so the caller's next socket call has to
// find out what happened.
bool WaitFor(int fd, short events, std::chrono::milliseconds timeout) {
  pollfd entry{fd, events, 0};
  int ready = 0;
  do {
    ready = poll(&entry, 1, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  return ready == 1;
}

}  // namespace

bool LoopbackConnection::Open(int port, std::chrono::milliseconds timeout) {
  Close();
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  socket_ = static_cast<std::uintptr_t>(fd);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int noDelay = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
  int error = 0;
  socklen_t length = sizeof error;
  // Writable means just that the attempt has ended. SO_ERROR tells how: a refused connection shows
  // up there as ECONNREFUSED, a successful one as 0.
  if (errno != EINPROGRESS || !WaitFor(fd, POLLOUT, timeout) ||
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
    Close();
    return false;
  }
  return true;
}

void LoopbackConnection::Close() {
  if (socket_ == kNone) return;
  close(static_cast<int>(socket_));
  socket_ = kNone;
}

bool LoopbackConnection::Send(std::string_view data) {
  const int fd = static_cast<int>(socket_);
  while (IsOpen() && !data.empty()) {
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed could end the whole
    // process by SIGPIPE.
    const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno == EAGAIN && WaitFor(fd, POLLOUT, std::chrono::seconds(1))) continue;
    if (sent <= 0) return false;
    // send may take part of the data; the loop goes on with the rest.
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return IsOpen();
}

bool LoopbackConnection::Receive(std::string& into, std::chrono::milliseconds timeout) {
  if (!IsOpen()) return false;
  const int fd = static_cast<int>(socket_);
  if (!WaitFor(fd, POLLIN, timeout)) return false;
  char block[4096];
  ssize_t received = 0;
  do {
    received = recv(fd, block, sizeof block, 0);
  } while (received < 0 && errno == EINTR);
  // Zero means the peer closed its side. The caller sees the same false for that, for a timeout
  // and for an error, and the text in into is unchanged.
  if (received <= 0) return false;
  into.append(block, static_cast<std::size_t>(received));
  return true;
}

}  // namespace orvantis::platform
