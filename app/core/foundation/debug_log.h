#pragma once
// Developer debug lines: a logging category of their own, never shown to the
// person. Texts go through redaction before they are written.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(orvantisDebug)

namespace orvantis {

// Writes one debug line.
void debugLine(const QString& text);

}  // namespace orvantis
