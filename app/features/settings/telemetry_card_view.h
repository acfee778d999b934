#pragma once
// The settings card of telemetry: the switch shows whether consent is given;
// pressing it asks for the choice still to be stored when one is, otherwise
// the opposite; a choice that could not be stored is said, with a retry.

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace orvantis::telemetry {
class TelemetryConsent;
}

namespace orvantis::settings_screen {

class TelemetryCardView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the program")
  Q_PROPERTY(bool on READ on NOTIFY changed)
  Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY changed)
  Q_PROPERTY(bool retryShown READ retryShown NOTIFY changed)

 public:
  explicit TelemetryCardView(telemetry::TelemetryConsent& consent, QObject* parent = nullptr);

  bool on() const;
  bool saveFailed() const;
  bool retryShown() const;

  Q_INVOKABLE void toggle();
  Q_INVOKABLE void retry();

 signals:
  void changed();

 private:
  telemetry::TelemetryConsent& consent_;
};

}  // namespace orvantis::settings_screen
