#pragma once
// The plugin's kill-switch calls on the `tessel_vless` channel. A call that
// fails or goes unanswered counts as not done (false, or off): the kill
// switch never throws into the connection's steps.

#include <QCoroTask>

namespace orvantis::vpn {

// What the plugin says of the block this run asked for.
enum class KillSwitchVerdict { off = 0, arming = 1, armed = 2, failed = 3 };

class KillSwitchPlatform {
 public:
  virtual ~KillSwitchPlatform() = default;

  // Asks for the block; the plugin answers at once and arms in the background.
  virtual QCoro::Task<bool> arm() = 0;
  // Answers once the block is gone (true) or could not be removed.
  virtual QCoro::Task<bool> disarm() = 0;
  virtual QCoro::Task<KillSwitchVerdict> verdict() = 0;
  // The persistent flag: a block is installed, perhaps by an earlier run.
  virtual QCoro::Task<bool> blockInstalled() = 0;
};

}  // namespace orvantis::vpn
