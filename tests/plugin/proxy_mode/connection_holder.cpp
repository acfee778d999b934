// Holds a connection of the real plugin until it is killed: the stand-in for
// an application that crashes while connected.
// Usage: connection_holder <configuration text>                  (proxy mode)
//        connection_holder <configuration text> tunnel [subnet...] (full tunnel)
// With ORVANTIS_HOLDER_KILL_SWITCH=<servers> the kill switch is armed for
// those servers once connected.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/plugin/proxy_mode/proxy_session.h"

int main(int argc, char** argv) {
  using namespace orvantis;
  if (argc < 2) return 2;
  const bool tunnel = argc > 2 && std::string(argv[2]) == "tunnel";
  channel::List bypass;
  for (int i = 3; i < argc; ++i) bypass.push_back(channel::Value(std::string(argv[i])));
  testing::PluginSession session;
  if (!session.loaded()) return 3;
  const channel::Value args(channel::Map{
      {"config", argv[1]}, {"remark", "holder"}, {"proxy_only", !tunnel}, {"bypass_subnets", std::move(bypass)}});
  if (!session.Call("startVless", args).success) return 4;
  if (const char* servers = std::getenv("ORVANTIS_HOLDER_KILL_SWITCH"); servers != nullptr) {
    if (!session.Call("killSwitchArm", channel::Map{{"node", std::string(servers)}}).success) return 5;
    if (!session.host().RunUntil(
            [&] { return session.Call("killSwitchState").result == channel::Value(std::int32_t{2}); })) {
      return 6;
    }
  }
  std::puts("serving");
  std::fflush(stdout);
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
}
