#pragma once
// The settings screen: its words and the interface choices of its cards
// (language, colour mode, text size, calm mode and its palette). Other rows bind to
// the controllers of what they show (the update row to the update banner's).

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "app/core/appearance/appearance_controller.h"
#include "app/core/l10n/locale_controller.h"
#include "app/features/settings/telemetry_card_view.h"

namespace orvantis::settings_screen {

class SettingsController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the program")
  // Indexes into the choices the screen shows: languages, modes, sizes, accents.
  Q_PROPERTY(int language READ language NOTIFY changed)
  Q_PROPERTY(int mode READ mode NOTIFY changed)
  Q_PROPERTY(int textSize READ textSize NOTIFY changed)
  Q_PROPERTY(bool calm READ calm NOTIFY changed)
  Q_PROPERTY(int accent READ accent NOTIFY changed)
  Q_PROPERTY(TelemetryCardView* telemetry READ telemetry CONSTANT)

 public:
  SettingsController(appearance::AppearanceController& appearance, l10n::LocaleController& locale,
                     TelemetryCardView& telemetry, QObject* parent = nullptr);

  int language() const;
  int mode() const;
  int textSize() const { return static_cast<int>(appearance_.interface().textSize); }
  bool calm() const { return appearance_.interface().calmMode; }
  int accent() const { return static_cast<int>(appearance_.interface().accent); }
  TelemetryCardView* telemetry() const { return &telemetry_; }

  // 0 follows the system, 1 Russian, 2 English.
  Q_INVOKABLE void chooseLanguage(int index);
  // 0 follows the system, 1 light, 2 dark.
  Q_INVOKABLE void chooseMode(int index);
  Q_INVOKABLE void chooseTextSize(int index);
  Q_INVOKABLE void setCalm(bool calm);
  Q_INVOKABLE void chooseAccent(int index);

 signals:
  void changed();

 private:
  appearance::AppearanceController& appearance_;
  l10n::LocaleController& locale_;
  TelemetryCardView& telemetry_;
};

}  // namespace orvantis::settings_screen
