/*
 * Times one run of the core program on its own, in two parts that do not overlap: from just before
 * its launch until both inbounds accept, and from just before connecting to the HTTP inbound until
 * the request has returned. The configuration is written before the first clock starts and the
 * core is stopped after the second has been read, so neither counts. A failed start, wait or
 * request returns none instead of a partial figure.
 */
#include "bench/bare_core.h"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/support/child_process_posix.h"
#include "tests/support/loopback_http_client.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/loopback_vless_server.h"

namespace orvantis::bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kLimit = 10s;

std::string clientConfig(std::uint16_t socks, std::uint16_t http, std::uint16_t server) {
  return R"({"log": {"loglevel": "none"},
  "inbounds": [
    {"tag": "in_proxy", "listen": "127.0.0.1", "port": )" + std::to_string(socks) + R"(, "protocol": "socks",
     "settings": {"auth": "noauth", "udp": true}},
    {"tag": "in_http", "listen": "127.0.0.1", "port": )" + std::to_string(http) + R"(, "protocol": "http",
     "settings": {}}],
  "outbounds": [
    {"tag": "proxy", "protocol": "vless",
     "settings": {"vnext": [{"address": "127.0.0.1", "port": )" + std::to_string(server) + R"(,
       "users": [{"id": ")" + testing::LoopbackVlessServer::kUserId + R"(", "encryption": "none"}]}]},
     "streamSettings": {"network": "tcp", "security": "none"}},
    {"tag": "direct", "protocol": "freedom"}]})";
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Polled every millisecond: a coarser poll would add its own interval to the floor.
bool waitUntilAccepting(std::uint16_t port, Clock::time_point deadline) {
  while (!testing::ConnectLoopback(port).valid()) {
    // Checked only after a failed attempt, so a port is tried at least once even past the
    // deadline.
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

}  // namespace

std::optional<BareCoreRun> runBareCore(const std::string& corePath, const std::filesystem::path& folder,
                                       std::uint16_t vlessServerPort, std::uint16_t sitePort) {
  const std::uint16_t socks = testing::FreeLoopbackPort();
  const std::uint16_t http = testing::FreeLoopbackPort();
  const std::filesystem::path config = folder / "bare-core.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the core reads it.
  std::ofstream(config) << clientConfig(socks, http, vlessServerPort);

  const auto started = Clock::now();
  testing::ChildProcess core({corePath, "-config", config.string()});
  // One deadline covers both inbounds: if the first accepts after 9.9 s, the second has 0.1 s
  // left.
  const auto deadline = started + kLimit;
  if (!core.started() || !waitUntilAccepting(socks, deadline) || !waitUntilAccepting(http, deadline)) {
    return std::nullopt;
  }
  BareCoreRun run;
  run.listeningMs = millisecondsSince(started);

  const auto asked = Clock::now();
  const std::string site = "127.0.0.1:" + std::to_string(sitePort);
  const testing::UniqueFd connection = testing::ConnectLoopback(http);
  if (!connection.valid() || !testing::HttpGetBody(connection.get(), "http://" + site + "/", site)) {
    return std::nullopt;
  }
  run.requestMs = millisecondsSince(asked);
  core.Signal(SIGTERM);
  core.WaitForExit(kLimit);
  return run;
}

}  // namespace orvantis::bench
