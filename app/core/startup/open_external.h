#pragma once
// Hands a link to the system's browser or handler.

#include <QString>

namespace orvantis {

// False for a text that is not a link, and when the system refused it.
bool openExternal(const QString& link);

}  // namespace orvantis
