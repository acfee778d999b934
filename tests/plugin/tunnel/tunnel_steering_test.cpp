// The Linux full tunnel's traffic steering, for real, in a network namespace
// of the test's own (see tests/support/in_new_netns.sh): a TCP connection and
// a UDP datagram to an address of the namespace's "internet" arrive at a
// transparent listener on loopback with their original destination; the
// direct networks, the core's own marked packets and loopback pass; IPv6 to
// the outside is refused; removing, and recovering after a crash, leave
// `ip route`, `ip rule` and the nftables ruleset exactly as they were.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "plugin/platform/posix/tunnel_steering.h"
#include "tests/plugin/tunnel/network_state.h"

namespace orvantis::platform {
namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kInboundPort = 17610;

// A socket descriptor closed with its owner.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

sockaddr_in Ipv4(const char* address, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, address, &a.sin_addr);
  return a;
}

// A listener as the core's transparent inbound has it: it takes connections
// and datagrams addressed to anywhere that the kernel hands over.
Socket TransparentListener(int type) {
  Socket s(socket(AF_INET, type | SOCK_NONBLOCK, 0));
  const int on = 1;
  setsockopt(s.fd(), SOL_IP, IP_TRANSPARENT, &on, sizeof(on));
  setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  setsockopt(s.fd(), SOL_IP, IP_RECVORIGDSTADDR, &on, sizeof(on));
  const sockaddr_in here = Ipv4("127.0.0.1", kInboundPort);
  EXPECT_EQ(bind(s.fd(), reinterpret_cast<const sockaddr*>(&here), sizeof(here)), 0) << strerror(errno);
  if (type == SOCK_STREAM) {
    EXPECT_EQ(listen(s.fd(), 8), 0);
  }
  return s;
}

bool Readable(int fd, std::chrono::milliseconds wait) {
  pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
  return poll(&p, 1, static_cast<int>(wait.count())) == 1;
}

// Starts a TCP connection to `address:port` (marked when `mark` is set);
// the socket is left connecting.
Socket Connecting(const char* address, std::uint16_t port, std::optional<std::uint32_t> mark = std::nullopt) {
  Socket s(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
  if (mark) setsockopt(s.fd(), SOL_SOCKET, SO_MARK, &*mark, sizeof(*mark));
  const sockaddr_in there = Ipv4(address, port);
  connect(s.fd(), reinterpret_cast<const sockaddr*>(&there), sizeof(there));
  return s;
}

// The destination the connection accepted on `listener` was sent to; none
// when no connection came.
std::optional<std::string> AcceptedDestination(const Socket& listener) {
  if (!Readable(listener.fd(), 2s)) return std::nullopt;
  Socket accepted(accept(listener.fd(), nullptr, nullptr));
  sockaddr_in original{};
  socklen_t size = sizeof(original);
  getsockname(accepted.fd(), reinterpret_cast<sockaddr*>(&original), &size);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &original.sin_addr, text, sizeof(text));
  return std::string(text) + ":" + std::to_string(ntohs(original.sin_port));
}

class TunnelSteeringTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (testing::InMachinesOwnNamespace()) return;
    // The namespace's "internet": a link with a gateway for IPv4 and IPv6
    // (a veth pair whose far end nobody answers on).
    testing::ToolOutput("/usr/sbin/ip", {"link", "set", "lo", "up"});
    testing::ToolOutput("/usr/sbin/ip", {"link", "add", "uplink", "type", "veth", "peer", "name", "uplink-far"});
    testing::ToolOutput("/usr/sbin/ip", {"link", "set", "uplink-far", "up"});
    testing::ToolOutput("/usr/sbin/ip", {"addr", "add", "192.0.2.2/24", "dev", "uplink"});
    testing::ToolOutput("/usr/sbin/ip", {"-6", "addr", "add", "2001:db8:1::2/64", "dev", "uplink", "nodad"});
    testing::ToolOutput("/usr/sbin/ip", {"link", "set", "uplink", "up"});
    testing::ToolOutput("/usr/sbin/ip", {"route", "add", "default", "via", "192.0.2.1"});
    testing::ToolOutput("/usr/sbin/ip", {"-6", "route", "add", "default", "via", "2001:db8:1::1"});
  }

  void SetUp() override {
    ASSERT_FALSE(testing::InMachinesOwnNamespace()) << testing::kOwnNamespaceRefusal;
    before_ = testing::NetworkState();
  }
  void TearDown() override { RemoveSteering(record_); }

  std::filesystem::path folder_ = std::filesystem::temp_directory_path() / "orvantis-steering-test";
  std::filesystem::path record_ = folder_ / "tunnel-steering.undo";
  TunnelSteering steering_{.inboundPort = kInboundPort, .direct = {*ParseIpv4Network("203.0.113.0/24")}};
  std::string before_;
};

TEST_F(TunnelSteeringTest, EveryFlowButTheDirectOnesReachesTheInbound) {
  ASSERT_EQ(ApplySteering(steering_, record_).error, SteeringError::kNone);
  EXPECT_TRUE(std::filesystem::exists(record_));
  const Socket tcp = TransparentListener(SOCK_STREAM);
  const Socket udp = TransparentListener(SOCK_DGRAM);

  const Socket site = Connecting("198.51.100.7", 80);
  EXPECT_EQ(AcceptedDestination(tcp), "198.51.100.7:80") << "a web site's connection goes to the core";

  const Socket named(socket(AF_INET, SOCK_DGRAM, 0));
  const sockaddr_in resolver = Ipv4("198.51.100.53", 53);
  ASSERT_EQ(sendto(named.fd(), "q", 1, 0, reinterpret_cast<const sockaddr*>(&resolver), sizeof(resolver)), 1);
  EXPECT_TRUE(Readable(udp.fd(), 2s)) << "a DNS query by UDP goes to the core";

  const Socket direct = Connecting("203.0.113.5", 80);
  const Socket core = Connecting("198.51.100.7", 443, kCoreMark);
  EXPECT_EQ(AcceptedDestination(tcp), std::nullopt) << "a direct network and the core's own packets pass";

  Socket ipv6(socket(AF_INET6, SOCK_STREAM, 0));
  sockaddr_in6 outside{};
  outside.sin6_family = AF_INET6;
  outside.sin6_port = htons(80);
  inet_pton(AF_INET6, "2001:db8:2::7", &outside.sin6_addr);
  EXPECT_NE(connect(ipv6.fd(), reinterpret_cast<const sockaddr*>(&outside), sizeof(outside)), 0)
      << "IPv6 cannot go around the tunnel";

  ASSERT_EQ(RemoveSteering(record_).error, SteeringError::kNone);
  EXPECT_FALSE(std::filesystem::exists(record_));
  EXPECT_EQ(testing::NetworkState(), before_);
}

TEST_F(TunnelSteeringTest, TheNextStartUndoesWhatACrashLeft) {
  ASSERT_EQ(ApplySteering(steering_, record_).error, SteeringError::kNone);
  const std::string applied = testing::NetworkState();
  EXPECT_NE(applied, before_);
  // The program died here; the next start applies again (the old steering
  // goes first, nothing is doubled), then stops cleanly.
  ASSERT_EQ(ApplySteering(steering_, record_).error, SteeringError::kNone);
  EXPECT_EQ(testing::NetworkState(), applied);
  ASSERT_EQ(RemoveSteering(record_).error, SteeringError::kNone);
  EXPECT_EQ(testing::NetworkState(), before_);

  // A crash right after the record was written, before any change.
  std::filesystem::create_directories(folder_);
  {
    std::FILE* f = std::fopen(record_.c_str(), "w");
    std::fclose(f);
  }
  EXPECT_EQ(RemoveSteering(record_).error, SteeringError::kNone);
  EXPECT_FALSE(std::filesystem::exists(record_));
  EXPECT_EQ(testing::NetworkState(), before_);
}

TEST_F(TunnelSteeringTest, DirectNetworksInsideOthersAreAppliedAsTheWiderOne) {
  // A server on loopback, a bypass subnet inside another, one given twice:
  // nftables refuses overlapping elements of an interval set.
  const TunnelSteering overlapping{.inboundPort = kInboundPort,
                                   .direct = {*ParseIpv4Network("127.0.0.1/32"), *ParseIpv4Network("10.1.0.0/16"),
                                              *ParseIpv4Network("10.0.0.0/8"), *ParseIpv4Network("10.0.0.0/8")}};
  const std::string ruleset = SteeringRuleset(overlapping);
  EXPECT_NE(ruleset.find("127.0.0.0/8, 10.0.0.0/8,"), std::string::npos) << ruleset;
  EXPECT_EQ(ruleset.find("127.0.0.1/32"), std::string::npos);
  EXPECT_EQ(ruleset.find("10.1.0.0/16"), std::string::npos);
  ASSERT_EQ(ApplySteering(overlapping, record_).error, SteeringError::kNone);

  const Socket tcp = TransparentListener(SOCK_STREAM);
  const Socket inner = Connecting("10.1.2.3", 80);
  EXPECT_EQ(AcceptedDestination(tcp), std::nullopt) << "the narrower network still goes direct";
  ASSERT_EQ(RemoveSteering(record_).error, SteeringError::kNone);
  EXPECT_EQ(testing::NetworkState(), before_);
}

TEST_F(TunnelSteeringTest, AStartWithoutAnInboundChangesNothing) {
  EXPECT_EQ(ApplySteering({.inboundPort = 0, .direct = {}}, record_).error, SteeringError::kInvalid);
  EXPECT_FALSE(std::filesystem::exists(record_));
  EXPECT_EQ(testing::NetworkState(), before_);
}

}  // namespace
}  // namespace orvantis::platform
