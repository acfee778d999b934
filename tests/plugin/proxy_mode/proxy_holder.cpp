// Holds a proxy-mode connection of the real plugin until it is killed: the
// stand-in for an application that crashes while connected.
// Usage: proxy_holder <configuration text>

#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/plugin/proxy_mode/proxy_session.h"

int main(int argc, char** argv) {
  using namespace orvantis;
  if (argc != 2) return 2;
  testing::PluginSession session;
  if (!session.loaded()) return 3;
  const channel::Value args(channel::Map{
      {"config", argv[1]}, {"remark", "holder"}, {"proxy_only", true}});
  if (!session.Call("startVless", args).success) return 4;
  std::puts("serving");
  std::fflush(stdout);
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
}
