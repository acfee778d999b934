/*
 * Presents the telemetry consent to its settings card without state of its own: getters ask the
 * consent object at each call, and its changed() is passed on so that bindings read again.
 */
#include "app/features/settings/telemetry_card_view.h"

#include "app/core/telemetry/telemetry_consent.h"

namespace orvantis::settings_screen {

TelemetryCardView::TelemetryCardView(telemetry::TelemetryConsent& consent, QObject* parent)
    : QObject(parent), consent_(consent) {
  connect(&consent_, &telemetry::TelemetryConsent::changed, this, &TelemetryCardView::changed);
}

bool TelemetryCardView::on() const { return consent_.granted(); }

bool TelemetryCardView::saveFailed() const { return consent_.saveFailed(); }

// A failed save is not enough by itself, since retry() does nothing without a pending choice.
bool TelemetryCardView::retryShown() const { return consent_.saveFailed() && consent_.pendingChoice().has_value(); }

void TelemetryCardView::toggle() { consent_.set(consent_.pendingChoice().value_or(!consent_.granted())); }

void TelemetryCardView::retry() {
  if (const std::optional<bool> pending = consent_.pendingChoice()) consent_.set(*pending);
}

}  // namespace orvantis::settings_screen
