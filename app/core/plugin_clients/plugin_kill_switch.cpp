#include "app/core/plugin_clients/plugin_kill_switch.h"

#include "app/core/plugin_clients/plugin_answers.h"

namespace orvantis::vpn {
namespace {

using namespace std::chrono_literals;

constexpr auto kShortCall = 10s;
// Windows removes the block through a row of firewall commands, each of
// which may take up to 15 s.
constexpr auto kDisarmCall = 120s;

}  // namespace

QCoro::Task<bool> PluginKillSwitch::arm() {
  // The plugin allows this program and its core; no further address is needed.
  const channel::Value arguments(channel::Map{{"node", std::string()}});
  co_return plugin_clients::boolAnswer(co_await methods_.invoke("killSwitchArm", arguments, kShortCall),
                                       "killSwitchArm");
}

QCoro::Task<bool> PluginKillSwitch::disarm() {
  co_return plugin_clients::boolAnswer(co_await methods_.invoke("killSwitchDisarm", {}, kDisarmCall),
                                       "killSwitchDisarm");
}

QCoro::Task<KillSwitchVerdict> PluginKillSwitch::verdict() {
  const std::optional<std::int64_t> state =
      plugin_clients::integerAnswer(co_await methods_.invoke("killSwitchState", {}, kShortCall), "killSwitchState");
  if (!state || *state < 0 || *state > static_cast<int>(KillSwitchVerdict::failed)) co_return KillSwitchVerdict::off;
  co_return static_cast<KillSwitchVerdict>(*state);
}

QCoro::Task<bool> PluginKillSwitch::blockInstalled() {
  co_return plugin_clients::boolAnswer(co_await methods_.invoke("killSwitchArmed", {}, kShortCall), "killSwitchArmed");
}

}  // namespace orvantis::vpn
