#include <winsock2.h>
#include <ws2tcpip.h>

#include "app/core/vpn_config/local_ports.h"

namespace orvantis::vpn {
namespace {

// Winsock is started once per process before the first socket.
bool winsockReady() {
  static const bool ready = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

}  // namespace

bool canBindLoopback(int port) {
  if (!winsockReady()) return false;
  const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (probe == INVALID_SOCKET) return false;
  // Without exclusive use Windows lets this bind succeed beside a listener on the same port.
  BOOL exclusive = TRUE;
  setsockopt(probe, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool bound =
      bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && listen(probe, 1) == 0;
  closesocket(probe);
  return bound;
}

}  // namespace orvantis::vpn
