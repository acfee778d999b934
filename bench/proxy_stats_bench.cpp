// Prints what one connected, idle proxy-mode session costs per second: the
// CPU time of the core and of the once-a-second statistics queries (child
// processes), and of the plugin's own threads. Real parts: the plugin
// library, the core behind the xray adapter, a VLESS server on loopback.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/plugin/proxy_mode/proxy_session.h"
#include "tests/support/loopback_socket.h"

namespace {

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

}  // namespace

int main() {
  using namespace orvantis;
  constexpr int kIdleSeconds = 20;
  const std::filesystem::path root = testing::IsolateEnvironment("bench");
  testing::LoopbackVlessServer server(root / "server");
  if (!server.ready()) {
    std::fprintf(stderr, "the VLESS server did not start\n");
    return 1;
  }
  testing::PluginSession session;
  const std::uint16_t socks = testing::FreeLoopbackPort();
  const std::uint16_t http = testing::FreeLoopbackPort();
  const channel::Value start(channel::Map{{"config", testing::ClientConfig(socks, http, server.port())},
                                          {"remark", "bench"},
                                          {"proxy_only", true}});
  if (!session.loaded() || !session.Call("startVless", start).success) {
    std::fprintf(stderr, "proxy mode did not start\n");
    return 1;
  }
  // Children's CPU is counted when they are reaped: the statistics queries
  // are reaped as they end; the core itself is reaped at stop.
  const double selfBefore = CpuSeconds(RUSAGE_SELF);
  const double childrenBefore = CpuSeconds(RUSAGE_CHILDREN);
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
  const double queries = CpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
  const double plugin = CpuSeconds(RUSAGE_SELF) - selfBefore;
  session.Call("stopVless");
  const double withCore = CpuSeconds(RUSAGE_CHILDREN) - childrenBefore;

  std::printf("proxy mode idle, statistics queries: %.1f ms CPU per second\n", queries * 1000 / kIdleSeconds);
  std::printf("proxy mode idle, queries and core: %.1f ms CPU per second\n", withCore * 1000 / kIdleSeconds);
  std::printf("proxy mode idle, plugin threads: %.2f ms CPU per second\n", plugin * 1000 / kIdleSeconds);
  std::filesystem::remove_all(root);
  return 0;
}
