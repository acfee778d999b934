#pragma once
// A small "internet" for the full-tunnel tests: a network namespace of its
// own joined to the test's namespace (the "client") by a veth pair, holding
// a VLESS server on the real v2ray, a web site, a UDP echo and a DNS
// resolver, on documentation addresses. Every answer names the address it
// came from, so a test tells traffic that went through the VLESS server from
// traffic that came straight from the client. Whatever resolver a query
// through the VLESS server names, the internet's resolver answers it.
//
// Builds everything in the test's own namespace, which must not be the
// machine's (see tests/support/in_new_netns.sh); needs root. POSIX only.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process_posix.h"
#include "tests/support/loopback_socket.h"

namespace orvantis::testing {

inline constexpr char kClientAddress[] = "192.0.2.2";
inline constexpr char kServerAddress[] = "203.0.113.2";  // the VLESS server, and where its traffic leaves
inline constexpr std::uint16_t kServerPort = 17620;
inline constexpr char kResolverAddress[] = "203.0.113.53";
inline constexpr char kSiteAddress[] = "203.0.113.80";
inline constexpr char kSiteName[] = "site.orvantis.test";
inline constexpr char kEchoAddress[] = "203.0.113.7";
inline constexpr std::uint16_t kEchoPort = 7;
// A second site in a network the tests route past the tunnel.
inline constexpr char kBypassedSiteAddress[] = "198.18.0.80";
inline constexpr char kBypassedSubnet[] = "198.18.0.0/24";
inline constexpr char kSiteIpv6Address[] = "2001:db8:2::80";

class TestInternet {
 public:
  explicit TestInternet(const std::filesystem::path& folder);
  ~TestInternet();
  TestInternet(const TestInternet&) = delete;
  TestInternet& operator=(const TestInternet&) = delete;

  // Empty when everything is up; otherwise what failed.
  const std::string& problem() const { return problem_; }
  // The addresses the resolver was asked from, in order.
  std::vector<std::string> ResolverPeers();

 private:
  bool Configure(const std::filesystem::path& folder);
  bool OpenServices();
  void Serve();
  void AnswerWeb(int listener);
  void AnswerDatagram(int socket, bool resolver);

  std::optional<ChildProcess> holder_;  // keeps the namespace
  std::optional<ChildProcess> vless_;
  std::vector<UniqueFd> webListeners_;
  UniqueFd echo_;
  UniqueFd resolver_;
  int stopPipe_[2] = {-1, -1};
  std::thread server_;
  std::mutex peersMutex_;
  std::vector<std::string> resolverPeers_;
  std::string problem_;
};

// What the test's namespace sees of the outside, client side:
// the body of GET / from address:80 with a Host header; none on any failure.
std::optional<std::string> FetchPage(const std::string& address, const std::string& host);
// The reply to one datagram; none when nothing came within two seconds.
std::optional<std::string> ExchangeDatagram(const std::string& address, std::uint16_t port, const std::string& payload);
// The A record the resolver at `resolver` gives for `name`.
std::optional<std::string> Lookup(const std::string& resolver, const std::string& name);

}  // namespace orvantis::testing
