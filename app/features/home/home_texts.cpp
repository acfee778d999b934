#include "app/features/home/home_texts.h"

#include "app/core/l10n/byte_counts.h"
#include "app/core/l10n/words.h"
#include "app/features/home/vpn_error_text.h"

namespace orvantis::home {

using l10n::byteCount;
using l10n::words;

QString connectedTime(std::int64_t seconds) {
  const auto two = [](std::int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  return two(seconds / 3600) + ':' + two(seconds / 60 % 60) + ':' + two(seconds % 60);
}

HomeTexts homeTexts(const vpn::VpnSnapshot& s, bool canCancel, bool russian) {
  using vpn::VpnError;
  using vpn::VpnState;
  HomeTexts t;
  const bool stopFailed = s.error == VpnError::stopFailed;

  if (stopFailed) {
    t.headline = words(russian, "Disconnection unconfirmed", "Отключение не подтверждено");
  } else if (s.stopPending) {
    t.headline = words(russian, "Disconnecting…", "Отключаем…");
  } else if (s.state == VpnState::on) {
    t.headline = s.trafficStalled ? words(russian, "No data flowing", "Данные не идут")
                                  : words(russian, "Connected", "Подключено");
    t.headlineIsError = s.trafficStalled;
  } else if (s.state == VpnState::connecting) {
    t.headline = s.recovering      ? words(russian, "Restoring connection…", "Восстанавливаем соединение…")
                 : s.autoSelecting ? words(russian, "Looking for the best node…", "Ищем лучший узел…")
                                   : words(russian, "Connecting…", "Подключение…");
  } else {
    t.headline = words(russian, "Not connected", "Не подключено");
  }

  if (stopFailed) {
    t.subline = words(russian, "The VPN service has not confirmed it stopped",
                     "Служба VPN ещё не подтвердила остановку");
  } else if (s.state == VpnState::on && !s.trafficStalled) {
    t.subline = connectedTime(s.duration);
  } else if (s.trafficStalled) {
    t.subline = words(russian, "The tunnel is open, but traffic has stopped",
                     "Туннель открыт, но данные не проходят");
  } else if (s.stopPending) {
    t.subline = words(russian, "Waiting for the VPN service to stop", "Ждём остановки VPN-службы");
  } else if (s.state == VpnState::connecting) {
    t.subline = s.recovering ? words(russian, "Restoring access", "Восстанавливаем доступ")
                             : words(russian, "Checking an available route", "Проверяем доступный маршрут");
  } else {
    t.subline = words(russian, "Your access starts here", "Ваш доступ начинается здесь");
  }

  if (s.state == VpnState::on) {
    t.traffic = QStringLiteral("↑ ") + byteCount(s.upload, russian) + QStringLiteral("     ↓ ") +
                byteCount(s.download, russian);
  }
  if (s.error) t.error = vpnErrorText(*s.error, s.errorDetail, russian);
  if (s.proxyFallback) {
    t.notice = words(russian,
                    "Full tunnel is not available in this version, so Orvantis connects in proxy mode: apps that "
                    "use the system proxy go through the VPN.",
                    "Полный туннель в этой версии недоступен, поэтому Orvantis подключается в режиме прокси: через "
                    "VPN идут приложения, которые используют системный прокси.");
  }

  if (stopFailed) {
    t.buttonLabel = words(russian, "Retry disconnect", "Повторить отключение");
  } else if (s.stopPending) {
    t.buttonLabel = words(russian, "Disconnecting…", "Отключаем…");
  } else if (s.state == VpnState::connecting) {
    t.buttonLabel = canCancel ? words(russian, "Cancel", "Отменить") : words(russian, "Connecting…", "Подключаем…");
  } else if (s.state == VpnState::on) {
    t.buttonLabel = words(russian, "Disconnect", "Отключить");
  } else {
    t.buttonLabel = words(russian, "Connect", "Подключить");
  }
  t.busy = s.state == VpnState::connecting && !stopFailed;
  t.buttonEnabled = !(s.state == VpnState::connecting && !canCancel);
  t.buttonConnects = !stopFailed && s.state == VpnState::off;
  return t;
}

}  // namespace orvantis::home
