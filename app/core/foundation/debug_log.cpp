#include "app/core/foundation/debug_log.h"

Q_LOGGING_CATEGORY(orvantisDebug, "orvantis.debug", QtInfoMsg)

namespace orvantis {

void debugLine(const QString& text) { qCDebug(orvantisDebug).noquote() << text; }

}  // namespace orvantis
