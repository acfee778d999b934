#include <winsock2.h>
#include <ws2tcpip.h>

#include "plugin/platform/loopback_connection.h"
#include "plugin/platform/win/winsock.h"

namespace orvantis::platform {
namespace {

// An error or hang-up on the socket also counts as ready, so callers must still look at the result
// of the operation itself.
bool WaitFor(SOCKET socket, short events, std::chrono::milliseconds timeout) {
  WSAPOLLFD entry{socket, events, 0};
  return WSAPoll(&entry, 1, static_cast<INT>(timeout.count())) == 1;
}

}  // namespace

bool LoopbackConnection::Open(int port, std::chrono::milliseconds timeout) {
  Close();
  if (!WinsockReady()) return false;
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket == INVALID_SOCKET) return false;
  // Stored before connecting, so that Close can release it when the attempt fails.
  socket_ = static_cast<std::uintptr_t>(socket);
  u_long nonBlocking = 1;
  ioctlsocket(socket, FIONBIO, &nonBlocking);
  const BOOL noDelay = TRUE;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
  int error = 0;
  int length = sizeof error;
  // Writable alone does not prove a connection; SO_ERROR holds the outcome of the attempt.
  if (WSAGetLastError() != WSAEWOULDBLOCK || !WaitFor(socket, POLLWRNORM, timeout) ||
      getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 || error != 0) {
    Close();
    return false;
  }
  return true;
}

void LoopbackConnection::Close() {
  if (socket_ == kNone) return;
  closesocket(static_cast<SOCKET>(socket_));
  socket_ = kNone;
}

bool LoopbackConnection::Send(std::string_view data) {
  const SOCKET socket = static_cast<SOCKET>(socket_);
  while (IsOpen() && !data.empty()) {
    const int sent = send(socket, data.data(), static_cast<int>(data.size()), 0);
    // A full send buffer is waited on for up to one second at a time; progress starts a new
    // second, so the whole call may take longer.
    if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK &&
        WaitFor(socket, POLLWRNORM, std::chrono::seconds(1))) {
      continue;
    }
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return IsOpen();
}

// Appends one block of at most 4096 bytes. A timeout, an error and a connection closed by the peer
// all give false.
bool LoopbackConnection::Receive(std::string& into, std::chrono::milliseconds timeout) {
  if (!IsOpen()) return false;
  const SOCKET socket = static_cast<SOCKET>(socket_);
  if (!WaitFor(socket, POLLRDNORM, timeout)) return false;
  char block[4096];
  const int received = recv(socket, block, sizeof block, 0);
  if (received <= 0) return false;
  into.append(block, static_cast<std::size_t>(received));
  return true;
}

}  // namespace orvantis::platform
