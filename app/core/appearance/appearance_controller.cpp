/*
 * Keeps the current look in memory and mirrors it to the preferences store. The constructor reads
 * the stored names back without emitting anything. After that each setter updates the member,
 * emits `changed` if the value differs and writes to the store last, so a directly connected slot
 * runs before the write. The interface setters share `publish`, while the mode takes its own path
 * because it can be absent.
 */
#include "app/core/appearance/appearance_controller.h"

#include "app/core/foundation/preferences_store.h"

namespace orvantis::appearance {

AppearanceController::AppearanceController(PreferencesStore& preferences, QObject* parent)
    : QObject(parent), preferences_(preferences) {
  mode_ = colourModeNamed(preferences_.getString(QLatin1String(kThemeKey)).value_or(QString()));
  interface_ = {.textSize = textSizeNamed(preferences_.getString(QLatin1String(kTextSizeKey)).value_or(QString())),
                .calmMode = preferences_.getBool(QLatin1String(kCalmModeKey)) == true,
                .accent = accentNamed(preferences_.getString(QLatin1String(kAccentKey)).value_or(QString()))};
}

void AppearanceController::setMode(std::optional<ColourMode> mode) {
  if (mode != mode_) {
    mode_ = mode;
    emit changed();
  }
  // Runs even when the mode is unchanged, so a stored name that did not read is still replaced or
  // removed.
  if (mode) {
    preferences_.setString(QLatin1String(kThemeKey), nameOf(*mode));
  } else {
    preferences_.remove(QLatin1String(kThemeKey));
  }
}

void AppearanceController::publish(InterfacePreferences preferences) {
  // Ends only the announcement: the calling setter still writes its value.
  if (preferences == interface_) return;
  interface_ = preferences;
  emit changed();
}

void AppearanceController::setTextSize(TextSize size) {
  InterfacePreferences next = interface_;
  next.textSize = size;
  publish(next);
  preferences_.setString(QLatin1String(kTextSizeKey), nameOf(size));
}

void AppearanceController::setCalmMode(bool calm) {
  InterfacePreferences next = interface_;
  next.calmMode = calm;
  publish(next);
  preferences_.setBool(QLatin1String(kCalmModeKey), calm);
}

void AppearanceController::setAccent(Accent accent) {
  InterfacePreferences next = interface_;
  next.accent = accent;
  publish(next);
  preferences_.setString(QLatin1String(kAccentKey), nameOf(accent));
}

}  // namespace orvantis::appearance
