#include "app/features/settings/settings_controller.h"

#include "app/core/l10n/words.h"

namespace orvantis::settings_screen {

QVariantMap SettingsController::texts() const {
  using l10n::words;
  return {{QStringLiteral("header"), words(russian_, "Settings", "Настройки")},
          {QStringLiteral("helpHeading"), words(russian_, "When you need us", "Рядом, когда нужно")},
          {QStringLiteral("helpSubtitle"),
           words(russian_, "App checks and ways to get in touch", "Проверка приложения и связь с нами")}};
}

}  // namespace orvantis::settings_screen
