/*
 * Checks the loopback bind test against a real socket: a port must count as taken while a listener
 * holds it and as free once the listener's scope has ended.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/core/vpn_config/local_ports.h"

namespace orvantis::vpn {
namespace {

// A listener on 127.0.0.1 at a port the system picks, closed with the object.
class HeldListener {
 public:
  HeldListener() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The chain stops at the first failing call and leaves port_ at 0, which the test rejects.
    // Since port 0 was requested, getsockname supplies the real number.
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 1) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~HeldListener() { close(fd_); }
  // A copy would close the same descriptor twice.
  HeldListener(const HeldListener&) = delete;
  HeldListener& operator=(const HeldListener&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int port_ = 0;
};

TEST(CanBindLoopback, IsFalseForAPortInUseAndTrueOnceItIsReleased) {
  int port = 0;
  {
    const HeldListener listener;
    port = listener.port();
    ASSERT_NE(port, 0);
    EXPECT_FALSE(canBindLoopback(port));
    EXPECT_FALSE(allPortsFree({port}));
  }
  EXPECT_TRUE(canBindLoopback(port));
}

}  // namespace
}  // namespace orvantis::vpn
