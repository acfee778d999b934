#pragma once
// Holds the home screen back until the telemetry question is answered: the
// consent page is shown instead while it is not, and a decision that could
// not be stored keeps the page, saying so.

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace orvantis::telemetry {
class TelemetryConsent;
}

namespace orvantis::shell {

class ConsentGate : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the program")
  Q_PROPERTY(bool needed READ needed NOTIFY changed)
  Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY changed)

 public:
  explicit ConsentGate(telemetry::TelemetryConsent& consent, QObject* parent = nullptr);

  bool needed() const { return needed_; }
  bool saveFailed() const { return saveFailed_; }

  Q_INVOKABLE void decide(bool allow);

 signals:
  void changed();

 private:
  telemetry::TelemetryConsent& consent_;
  bool needed_;
  bool saveFailed_ = false;
};

}  // namespace orvantis::shell
