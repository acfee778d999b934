#include "app/core/foundation/debug_log.h"

#include "app/core/security_boundaries/redaction.h"

Q_LOGGING_CATEGORY(orvantisDebug, "orvantis.debug", QtInfoMsg)

namespace orvantis {

// Developer lines quote links, answers and errors: never their secrets.
void debugLine(const QString& text) { qCDebug(orvantisDebug).noquote() << security::redactSensitive(text); }

}  // namespace orvantis
