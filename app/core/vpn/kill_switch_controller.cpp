#include "app/core/vpn/kill_switch_controller.h"

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/debug_log.h"
#include "app/core/foundation/preferences_store.h"

namespace orvantis::vpn {

KillSwitchController::KillSwitchController(PreferencesStore& preferences, KillSwitchPlatform& platform,
                                           KillSwitchTimings timings)
    : preferences_(preferences),
      killSwitch_(platform, timings),
      setting_(preferences.getBool(kPreferenceKey).value_or(false)) {}

KillSwitchController::~KillSwitchController() { work_.end(); }

void KillSwitchController::set(bool& field, bool value) {
  if (field == value) return;
  field = value;
  emit changed();
}

void KillSwitchController::store(bool on) {
  set(setting_, on);
  if (!preferences_.setBool(kPreferenceKey, on)) {
    Diagnostics::current().record(DiagnosticSource::storage, DiagnosticCode::failed, {.stage = DiagnosticStage::write});
  }
}

QCoro::Task<bool> KillSwitchController::toggle(bool on) {
  if (on && !tunnel_) co_return false;
  store(on);
  set(failed_, false);
  if (!on) {
    co_await removeBlock();
    co_return true;
  }
  // Awaited into a name: gcc 12 resumes a freed frame when a task awaited
  // in an if's condition suspends and the branch returns.
  const bool armed = co_await killSwitch_.armAndWait();
  if (armed) co_return true;
  store(false);
  set(failed_, true);
  co_return false;
}

QCoro::Task<> KillSwitchController::removeBlock() {
  const bool removed = co_await killSwitch_.removeAnyBlock();
  set(leftoverNeedsRights_, !removed && !elevated_);
}

QCoro::Task<> KillSwitchController::reconcile(bool tunnel, bool elevated) {
  tunnel_ = tunnel;
  elevated_ = elevated;
  if (inEffect()) {
    debugLine(QStringLiteral("kill switch on in the settings: arming before connecting"));
    co_await killSwitch_.arm();
    co_return;
  }
  const bool installed = co_await killSwitch_.blockInstalled();
  if (!installed) co_return;
  debugLine(QStringLiteral("kill switch left from an earlier run: removing"));
  co_await removeBlock();
}

QCoro::Task<> KillSwitchController::tunnelChanged(bool tunnel, bool connectionUp) {
  if (tunnel == tunnel_) co_return;
  const bool wasInEffect = inEffect();
  tunnel_ = tunnel;
  emit changed();
  if (wasInEffect && !inEffect()) {
    co_await removeBlock();
  } else if (inEffect() && !connectionUp) {
    co_await killSwitch_.arm();
  }
}

void KillSwitchController::tunnelDropped() {
  if (!inEffect()) return;
  // A copy: the work may outlive this controller, never the plugin's client.
  work_.launch([killSwitch = killSwitch_](DetachedWork::Gone) mutable -> QCoro::Task<> { co_await killSwitch.arm(); });
}

void KillSwitchController::tunnelVerified() {
  if (!inEffect()) return;
  work_.launch(
      [killSwitch = killSwitch_](DetachedWork::Gone) mutable -> QCoro::Task<> { co_await killSwitch.disarm(); });
}

QCoro::Task<> KillSwitchController::stopping() {
  if (inEffect()) {
    co_await killSwitch_.arm();
  } else {
    co_await removeBlock();
  }
}

}  // namespace orvantis::vpn
