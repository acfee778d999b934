/*
 * Joins the autostart state reported by the system with the stored autoconnect preference into one
 * settings value. `build` reads both; each setter changes its own source and then republishes the
 * value with one field replaced. Every publication emits changed(), even if nothing differs.
 */
#include "app/core/startup/startup_controller.h"

#include "app/core/foundation/debug_log.h"
#include "app/core/foundation/preference_keys.h"
#include "app/core/foundation/preferences_store.h"

namespace orvantis::startup {

StartupController::StartupController(PreferencesStore& preferences, Autostart& autostart)
    : preferences_(preferences), autostart_(autostart) {}

void StartupController::publish(StartupSettings settings) {
  // Stored before the signal, so slots that call settings() see the new value.
  settings_ = settings;
  emit changed();
}

QCoro::Task<StartupSettings> StartupController::build() {
  const bool autostart = co_await autostart_.get();
  const StartupSettings settings{autostart, preferences_.getBool(kAutoconnectKey).value_or(false)};
  publish(settings);
  co_return settings;
}

QCoro::Task<> StartupController::setAutoconnect(bool autoconnect) {
  preferences_.setBool(kAutoconnectKey, autoconnect);
  publish(settings_.value_or(StartupSettings{}).copyWith(std::nullopt, autoconnect));
  co_return;
}

QCoro::Task<> StartupController::setAutostart(bool autostart) {
  const bool ok = co_await autostart_.set(autostart);
  // What is published is what the system now reports, not what was asked for.
  const bool actual = co_await autostart_.get();
  if (!ok) {
    debugLine(QStringLiteral("autostart: the change failed, the system entry is now ") +
              (actual ? QStringLiteral("true") : QStringLiteral("false")));
  }
  // The settings are read after both waits, so an autoconnect change made meanwhile is kept.
  publish(settings_.value_or(StartupSettings{}).copyWith(actual, std::nullopt));
}

}  // namespace orvantis::startup
