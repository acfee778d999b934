#include "app/core/vpn/vpn_snapshot.h"

#include "app/core/foundation/redaction.h"

namespace orvantis::vpn {

QString errorMessage(VpnError error, const std::optional<QString>& detail, bool russian) {
  // The core's and the plugin's words may quote a configuration: never its secrets.
  const QString extra = redactSensitive(detail.value_or(QString()));
  switch (error) {
    case VpnError::noServerSelected:
      return russian ? QStringLiteral("Сначала выберите сервер") : QStringLiteral("Choose a server first");
    case VpnError::coreNotReady:
      return russian ? QStringLiteral("Ядро ещё не готово") : QStringLiteral("The core is not ready yet");
    case VpnError::permissionDenied:
      return russian ? QStringLiteral("Нужно разрешение на VPN")
                     : QStringLiteral("VPN permission is required");
    case VpnError::serverSilent:
      return russian ? QStringLiteral("Сервер не ответил. Попробуйте другой.")
                     : QStringLiteral("The server did not respond. Try another one.");
    case VpnError::adBlockUnavailable:
      return russian ? QStringLiteral(
                           "AdBlock не удалось загрузить. Отключите или сбросьте его в настройках и "
                           "повторите подключение. VPN без выбранного фильтра не запущен.")
                     : QStringLiteral(
                           "Could not load AdBlock. Disable or reset it in Settings and retry "
                           "connecting. The VPN was not started without your chosen filter.");
    case VpnError::coreStartFailed:
      return (russian ? QStringLiteral("Не удалось запустить ядро: ")
                      : QStringLiteral("Could not start the core: ")) +
             extra;
    case VpnError::connectFailed:
      if (!detail) return russian ? QStringLiteral("Не удалось подключиться") : QStringLiteral("Could not connect");
      return (russian ? QStringLiteral("Не удалось подключиться: ") : QStringLiteral("Could not connect: ")) +
             extra;
    case VpnError::stopFailed:
      return russian ? QStringLiteral("Повторите отключение, чтобы завершить остановку VPN.")
                     : QStringLiteral("Retry disconnect to finish stopping the VPN.");
  }
  return {};
}

QString connectionModeName(ConnectionMode mode) {
  return mode == ConnectionMode::proxy ? QStringLiteral("proxy") : QStringLiteral("tunnel");
}

ConnectionMode connectionModeFromName(const std::optional<QString>& name) {
  return name && *name == QLatin1String("proxy") ? ConnectionMode::proxy : ConnectionMode::tunnel;
}

}  // namespace orvantis::vpn
