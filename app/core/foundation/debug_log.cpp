#include "app/core/foundation/debug_log.h"

#include "app/core/foundation/redaction.h"

Q_LOGGING_CATEGORY(orvantisDebug, "orvantis.debug", QtInfoMsg)

namespace orvantis {

// Developer lines quote links, answers and errors: never their secrets.
void debugLine(const QString& text) { qCDebug(orvantisDebug).noquote() << redactSensitive(text); }

}  // namespace orvantis
