#pragma once
// The firewall block's operations as the connection uses them, over the
// plugin's calls: arm, disarm with its confirmation, and arming that waits
// for the plugin's verdict.

#include <chrono>

#include "app/core/vpn/kill_switch_platform.h"

namespace orvantis::vpn {

struct KillSwitchTimings {
  std::chrono::milliseconds verdictPoll{250};
  std::chrono::milliseconds verdictWait{25000};
};

class KillSwitch {
 public:
  explicit KillSwitch(KillSwitchPlatform& platform, KillSwitchTimings timings = {})
      : platform_(platform), timings_(timings) {}

  // True when the plugin took the request; the block follows in the background.
  QCoro::Task<bool> arm() { return platform_.arm(); }
  // True only when the plugin removed the block and then also reports it off:
  // a disarm answered by a plugin that still holds the block is not a disarm.
  QCoro::Task<bool> disarm();
  // Disarms only when a block may be in place, so a stop with the switch off
  // asks nothing of the firewall.
  QCoro::Task<bool> removeAnyBlock();
  // Arms and asks for the verdict until it is armed (true), failed, or the
  // wait ran out; in the last two cases the block is removed again.
  QCoro::Task<bool> armAndWait();
  QCoro::Task<bool> blockInstalled() { return platform_.blockInstalled(); }

 private:
  KillSwitchPlatform& platform_;
  KillSwitchTimings timings_;
};

}  // namespace orvantis::vpn
