/*
 * Converts a connection mode to its stored name and back; a missing or unrecognised name reads as
 * tunnel mode.
 */
#include "app/core/vpn/vpn_snapshot.h"

namespace orvantis::vpn {

QString connectionModeName(ConnectionMode mode) {
  return mode == ConnectionMode::proxy ? QStringLiteral("proxy") : QStringLiteral("tunnel");
}

ConnectionMode connectionModeFromName(const std::optional<QString>& name) {
  return name && *name == QLatin1String("proxy") ? ConnectionMode::proxy : ConnectionMode::tunnel;
}

}  // namespace orvantis::vpn
