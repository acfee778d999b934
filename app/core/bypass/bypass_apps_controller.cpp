/*
 * Tells whether programs can bypass the connection in effect, and keeps the list of those that
 * should. The list is loaded and sorted at construction. `toggle` changes it in memory, emits
 * `changed` and stores it last, so when the write fails the failure is recorded and the new list
 * stays in use.
 */
#include "app/core/bypass/bypass_apps_controller.h"

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/preferences_store.h"

namespace orvantis::bypass {

ProgramBypass programBypass(bool tunnel, bool throughTun2Socks, bool killSwitchOn) {
#ifdef _WIN32
  if (!tunnel) return ProgramBypass::proxyMode;
  // The order decides which reason is given when several apply: the kill switch is named before
  // tun2socks.
  if (killSwitchOn) return ProgramBypass::killSwitchOn;
  if (throughTun2Socks) return ProgramBypass::throughTun2Socks;
  return ProgramBypass::works;
#else
  // Linux steers the tunnel by address in the kernel, where the core cannot
  // see which program a packet came from.
  static_cast<void>(tunnel), static_cast<void>(throughTun2Socks), static_cast<void>(killSwitchOn);
  return ProgramBypass::notOnThisSystem;
#endif
}

BypassAppsController::BypassAppsController(PreferencesStore& preferences)
    : preferences_(preferences), paths_(preferences.getStringList(kPreferenceKey).value_or(QStringList())) {
  paths_.sort();
}

void BypassAppsController::toggle(const QString& path, bool bypassed) {
  // A path already in the wanted state causes no signal and no write, which also keeps `append`
  // from adding a duplicate.
  if (path.isEmpty() || paths_.contains(path) == bypassed) return;
  QStringList next = paths_;
  if (bypassed) {
    next.append(path);
  } else {
    next.removeAll(path);
  }
  next.sort();
  paths_ = std::move(next);
  emit changed();
  if (!preferences_.setStringList(kPreferenceKey, paths_)) {
    Diagnostics::current().record(DiagnosticSource::storage, DiagnosticCode::failed, {.stage = DiagnosticStage::write});
  }
}

}  // namespace orvantis::bypass
