/*
 * Translates between the positions the settings screen works with and the values the locale and
 * appearance controllers hold. It stores no choice itself: a setter passes the value on, and the
 * screen reads it back once the controller's changed() has been forwarded. Language and colour
 * mode keep position 0 for an empty optional, while text size and accent use their enum values as
 * positions.
 */
#include "app/features/settings/settings_controller.h"

namespace orvantis::settings_screen {
namespace {

using appearance::Accent;
using appearance::ColourMode;
using appearance::TextSize;

}  // namespace

SettingsController::SettingsController(appearance::AppearanceController& appearance, l10n::LocaleController& locale,
                                       TelemetryCardView& telemetry, QObject* parent)
    : QObject(parent), appearance_(appearance), locale_(locale), telemetry_(telemetry) {
  connect(&locale_, &l10n::LocaleController::changed, this, &SettingsController::changed);
  connect(&appearance_, &appearance::AppearanceController::changed, this, &SettingsController::changed);
}

int SettingsController::language() const {
  const std::optional<QString>& chosen = locale_.chosen();
  if (!chosen) return 0;
  // Any choice other than "ru" reads as 2, so a third language would need a change both here and
  // in chooseLanguage.
  return *chosen == u"ru" ? 1 : 2;
}

void SettingsController::chooseLanguage(int index) {
  // An index outside 0 to 2 matches none of these lines and changes nothing.
  if (index == 0) locale_.choose(std::nullopt);
  if (index == 1) locale_.choose(QStringLiteral("ru"));
  if (index == 2) locale_.choose(QStringLiteral("en"));
}

int SettingsController::mode() const {
  const std::optional<ColourMode> mode = appearance_.mode();
  if (!mode) return 0;
  return *mode == ColourMode::light ? 1 : 2;
}

void SettingsController::chooseMode(int index) {
  if (index == 0) appearance_.setMode(std::nullopt);
  if (index == 1) appearance_.setMode(ColourMode::light);
  if (index == 2) appearance_.setMode(ColourMode::dark);
}

void SettingsController::chooseTextSize(int index) {
  // The range is checked before the cast, so a stray index from QML is ignored. The check takes
  // largest as the highest value; a size added above it would be refused until the bound is moved.
  if (index >= 0 && index <= static_cast<int>(TextSize::largest)) appearance_.setTextSize(static_cast<TextSize>(index));
}

void SettingsController::setCalm(bool calm) { appearance_.setCalmMode(calm); }

void SettingsController::chooseAccent(int index) {
  // Here rose is the upper bound, with the same consequence for an accent added after it.
  if (index >= 0 && index <= static_cast<int>(Accent::rose)) appearance_.setAccent(static_cast<Accent>(index));
}

}  // namespace orvantis::settings_screen
