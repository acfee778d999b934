#include "app/features/home/vpn_error_text.h"

#include "app/core/foundation/redaction.h"
#include "app/core/l10n/words.h"

namespace orvantis::home {

using l10n::words;

QString vpnErrorText(vpn::VpnError error, const std::optional<QString>& detail, bool russian) {
  // The core's and the plugin's words may quote a configuration.
  const QString extra = redactSensitive(detail.value_or(QString()));
  switch (error) {
    case vpn::VpnError::noServerSelected:
      return words(russian, "Choose a server first", "Сначала выберите сервер");
    case vpn::VpnError::coreNotReady:
      return words(russian, "The core is not ready yet", "Ядро ещё не готово");
    case vpn::VpnError::permissionDenied:
      return words(russian, "VPN permission is required", "Нужно разрешение на VPN");
    case vpn::VpnError::serverSilent:
      return words(russian, "The server did not respond. Try another one.", "Сервер не ответил. Попробуйте другой.");
    case vpn::VpnError::adBlockUnavailable:
      return words(russian,
                   "Could not load AdBlock. Disable or reset it in Settings and retry "
                   "connecting. The VPN was not started without your chosen filter.",
                   "AdBlock не удалось загрузить. Отключите или сбросьте его в настройках и "
                   "повторите подключение. VPN без выбранного фильтра не запущен.");
    case vpn::VpnError::coreStartFailed:
      return words(russian, "Could not start the core: ", "Не удалось запустить ядро: ") + extra;
    case vpn::VpnError::connectFailed:
      if (!detail) return words(russian, "Could not connect", "Не удалось подключиться");
      return words(russian, "Could not connect: ", "Не удалось подключиться: ") + extra;
    case vpn::VpnError::stopFailed:
      return words(russian, "Retry disconnect to finish stopping the VPN.",
                   "Повторите отключение, чтобы завершить остановку VPN.");
  }
  return {};
}

}  // namespace orvantis::home
