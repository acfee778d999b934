/*
 * Arms and removes the network block through the platform, and trusts the verdict read afterwards
 * more than the call's own answer. Arming polls until a verdict or the time limit, and falls back
 * to disarming.
 */
#include "app/core/vpn/kill_switch.h"

#include <QCoroTimer>
#include <QElapsedTimer>

#include "app/core/foundation/debug_log.h"

namespace orvantis::vpn {

QCoro::Task<bool> KillSwitch::disarm() {
  const bool removed = co_await platform_.disarm();
  if (!removed) co_return false;
  const KillSwitchVerdict after = co_await platform_.verdict();
  co_return after == KillSwitchVerdict::off;
}

// Both answers are needed: a block can still be installed while the verdict says off, and then it
// is disarmed too.
QCoro::Task<bool> KillSwitch::removeAnyBlock() {
  const KillSwitchVerdict now = co_await platform_.verdict();
  const bool installed = co_await platform_.blockInstalled();
  if (now == KillSwitchVerdict::off && !installed) co_return true;
  co_return co_await disarm();
}

QCoro::Task<bool> KillSwitch::armAndWait() {
  bool asked = co_await platform_.arm();
  KillSwitchVerdict verdict = KillSwitchVerdict::arming;
  QElapsedTimer waited;
  waited.start();
  while (asked && waited.elapsed() < timings_.verdictWait.count()) {
    verdict = co_await platform_.verdict();
    if (verdict == KillSwitchVerdict::armed) co_return true;
    if (verdict == KillSwitchVerdict::failed) break;
    co_await QCoro::sleepFor(timings_.verdictPoll);
  }
  if (asked && verdict != KillSwitchVerdict::failed) {
    debugLine(QStringLiteral("kill switch: no verdict within %1 s, removing").arg(timings_.verdictWait.count() / 1000));
  }
  // Also runs when arming was refused. The caller gets false whether or not the removal succeeds.
  co_await disarm();
  co_return false;
}

}  // namespace orvantis::vpn
