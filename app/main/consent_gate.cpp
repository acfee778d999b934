/*
 * Takes the telemetry answer and closes the page only once the answer is stored.
 */
#include "app/main/consent_gate.h"

#include "app/core/telemetry/telemetry_consent.h"

namespace orvantis::shell {

ConsentGate::ConsentGate(telemetry::TelemetryConsent& consent, QObject* parent)
    : QObject(parent), consent_(consent), needed_(!consent.answered()) {}

void ConsentGate::decide(bool allow) {
  // A stored refusal closes the page too.
  const bool stored = consent_.set(allow);
  needed_ = !stored;
  saveFailed_ = !stored;
  emit changed();
}

}  // namespace orvantis::shell
