/*
 * Names the preference entries that the consent, network, queue and service code share. The
 * strings are the stored format: after a rename, values saved under the old name are no longer
 * found and read as absent.
 */
#pragma once
// Where telemetry keeps its state in the application's preferences.

#include <QString>

namespace orvantis::telemetry {

inline const QString kConsentKey = QStringLiteral("telemetry_consent_granted");
inline const QString kConsentVersionKey = QStringLiteral("telemetry.consent.version");
inline const QString kCleanupKey = QStringLiteral("telemetry.cleanup.pending");
inline const QString kQueueKey = QStringLiteral("telemetry.queue");
inline const QString kNetworkKey = QStringLiteral("telemetry.network");
inline const QString kNetworkAtKey = QStringLiteral("telemetry.network.at");
inline const QString kNetworkKindKey = QStringLiteral("telemetry.network.kind");
inline const QString kStabilityKey = QStringLiteral("telemetry.stability");
inline const QString kStabilityAtKey = QStringLiteral("telemetry.stability.at");

}  // namespace orvantis::telemetry
