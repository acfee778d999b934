#include "app/features/home/home_texts.h"

namespace orvantis::home {
namespace {

QString pick(bool russian, const char* english, const char* russianText) {
  return russian ? QString::fromUtf8(russianText) : QString::fromUtf8(english);
}

}  // namespace

QString byteCount(std::int64_t bytes, bool russian) {
  if (bytes < 1024) return QString::number(bytes) + pick(russian, " B", " Б");
  if (bytes <= 1048575) return QString::number(bytes / 1024.0, 'f', 1) + pick(russian, " KB", " КБ");
  if (bytes > 1073741823) {
    return QString::number(bytes / 1073741824.0, 'f', 2) + pick(russian, " GB", " ГБ");
  }
  return QString::number(bytes / double(1 << 20), 'f', 1) + pick(russian, " MB", " МБ");
}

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
    t.headline = pick(russian, "Disconnection unconfirmed", "Отключение не подтверждено");
  } else if (s.stopPending) {
    t.headline = pick(russian, "Disconnecting…", "Отключаем…");
  } else if (s.state == VpnState::on) {
    t.headline = s.trafficStalled ? pick(russian, "No data flowing", "Данные не идут")
                                  : pick(russian, "Connected", "Подключено");
    t.headlineIsError = s.trafficStalled;
  } else if (s.state == VpnState::connecting) {
    t.headline = s.recovering      ? pick(russian, "Restoring connection…", "Восстанавливаем соединение…")
                 : s.autoSelecting ? pick(russian, "Looking for the best node…", "Ищем лучший узел…")
                                   : pick(russian, "Connecting…", "Подключение…");
  } else {
    t.headline = pick(russian, "Not connected", "Не подключено");
  }

  if (stopFailed) {
    t.subline = pick(russian, "The VPN service has not confirmed it stopped",
                     "Служба VPN ещё не подтвердила остановку");
  } else if (s.state == VpnState::on && !s.trafficStalled) {
    t.subline = connectedTime(s.duration);
  } else if (s.trafficStalled) {
    t.subline = pick(russian, "The tunnel is open, but traffic has stopped",
                     "Туннель открыт, но данные не проходят");
  } else if (s.stopPending) {
    t.subline = pick(russian, "Waiting for the VPN service to stop", "Ждём остановки VPN-службы");
  } else if (s.state == VpnState::connecting) {
    t.subline = s.recovering ? pick(russian, "Restoring access", "Восстанавливаем доступ")
                             : pick(russian, "Checking an available route", "Проверяем доступный маршрут");
  } else {
    t.subline = pick(russian, "Your access starts here", "Ваш доступ начинается здесь");
  }

  if (s.state == VpnState::on) {
    t.traffic = QStringLiteral("↑ ") + byteCount(s.upload, russian) + QStringLiteral("     ↓ ") +
                byteCount(s.download, russian);
  }
  if (s.error) t.error = vpn::errorMessage(*s.error, s.errorDetail, russian);
  if (s.proxyFallback) {
    t.notice = pick(russian,
                    "Full tunnel is not available in this version, so Orvantis connects in proxy mode: apps that "
                    "use the system proxy go through the VPN.",
                    "Полный туннель в этой версии недоступен, поэтому Orvantis подключается в режиме прокси: через "
                    "VPN идут приложения, которые используют системный прокси.");
  }

  if (stopFailed) {
    t.buttonLabel = pick(russian, "Retry disconnect", "Повторить отключение");
  } else if (s.stopPending) {
    t.buttonLabel = pick(russian, "Disconnecting…", "Отключаем…");
  } else if (s.state == VpnState::connecting) {
    t.buttonLabel = canCancel ? pick(russian, "Cancel", "Отменить") : pick(russian, "Connecting…", "Подключаем…");
  } else if (s.state == VpnState::on) {
    t.buttonLabel = pick(russian, "Disconnect", "Отключить");
  } else {
    t.buttonLabel = pick(russian, "Connect", "Подключить");
  }
  t.busy = s.state == VpnState::connecting && !stopFailed;
  t.buttonEnabled = !(s.state == VpnState::connecting && !canCancel);
  t.buttonConnects = !stopFailed && s.state == VpnState::off;
  return t;
}

}  // namespace orvantis::home
