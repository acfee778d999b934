#pragma once
// The two start-up settings: whether the system starts the program at sign-in
// (as the system reports it, never stored here) and whether the connection
// comes up after launch (`orvantis.autoconnect`).

#include <QObject>

#include <QCoroTask>

#include <optional>

#include "app/core/startup/autostart.h"

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::startup {

struct StartupSettings {
  bool autostart = false;
  bool autoconnect = false;

  StartupSettings copyWith(std::optional<bool> newAutostart, std::optional<bool> newAutoconnect) const {
    return {newAutostart.value_or(autostart), newAutoconnect.value_or(autoconnect)};
  }
  friend bool operator==(const StartupSettings&, const StartupSettings&) = default;
};

class StartupController : public QObject {
  Q_OBJECT

 public:
  // `autostart` outlives the controller.
  StartupController(PreferencesStore& preferences, Autostart& autostart);

  // None until the first `build` finished.
  const std::optional<StartupSettings>& settings() const { return settings_; }

  QCoro::Task<StartupSettings> build();
  QCoro::Task<> setAutoconnect(bool autoconnect);
  QCoro::Task<> setAutostart(bool autostart);

 signals:
  void changed();

 private:
  void publish(StartupSettings settings);

  PreferencesStore& preferences_;
  Autostart& autostart_;
  std::optional<StartupSettings> settings_;
};

}  // namespace orvantis::startup
