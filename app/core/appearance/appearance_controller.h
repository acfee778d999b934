#pragma once
// The person's colour mode and interface preferences: read from the
// preferences at creation, published at once on every change and then
// stored. `ThemeController` and `InterfacePreferencesController` in one,
// since every screen follows both together.

#include <QObject>

#include <optional>

#include "app/core/appearance/appearance_choices.h"

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::appearance {

class AppearanceController : public QObject {
  Q_OBJECT

 public:
  // `preferences` outlives the controller.
  explicit AppearanceController(PreferencesStore& preferences, QObject* parent = nullptr);

  // None: follow the system.
  std::optional<ColourMode> mode() const { return mode_; }
  const InterfacePreferences& interface() const { return interface_; }

  // None removes the stored mode.
  void setMode(std::optional<ColourMode> mode);
  void setTextSize(TextSize size);
  void setCalmMode(bool calm);
  void setAccent(Accent accent);

 signals:
  void changed();

 private:
  void publish(InterfacePreferences preferences);

  PreferencesStore& preferences_;
  std::optional<ColourMode> mode_;
  InterfacePreferences interface_;
};

}  // namespace orvantis::appearance
