#pragma once
// A kill switch stand-in for orders the real firewall cannot be made to
// show on demand (a verdict that never comes, a disarm that answers but
// leaves the block): every call is written to `calls` in order.

#include <functional>
#include <string>
#include <vector>

#include "app/core/vpn/kill_switch_platform.h"

namespace orvantis::vpn::testing {

class ScriptedKillSwitch : public KillSwitchPlatform {
 public:
  QCoro::Task<bool> arm() override {
    Record("arm");
    if (armTakes) verdictNow = armVerdict;
    co_return armTakes;
  }
  QCoro::Task<bool> disarm() override {
    Record("disarm");
    if (disarmRemoves) {
      verdictNow = KillSwitchVerdict::off;
      installed = false;
    }
    co_return disarmAnswer;
  }
  QCoro::Task<KillSwitchVerdict> verdict() override {
    ++verdictCalls;
    co_return verdictNow;
  }
  QCoro::Task<bool> blockInstalled() override { co_return installed || verdictNow == KillSwitchVerdict::armed; }

  // The calls that change the firewall, in order, each also told to `onCall`.
  std::vector<std::string> calls;
  std::function<void(const std::string&)> onCall;
  int verdictCalls = 0;
  bool armTakes = true;
  KillSwitchVerdict armVerdict = KillSwitchVerdict::armed;  // what an arm leads to
  bool disarmRemoves = true;
  bool disarmAnswer = true;
  KillSwitchVerdict verdictNow = KillSwitchVerdict::off;
  bool installed = false;  // a block left by an earlier run

 private:
  void Record(const std::string& call) {
    calls.push_back(call);
    if (onCall) onCall(call);
  }
};

}  // namespace orvantis::vpn::testing
