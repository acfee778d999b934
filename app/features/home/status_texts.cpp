#include "app/features/home/status_texts.h"

#include <algorithm>

#include "app/core/l10n/words.h"

namespace orvantis::home {
namespace {

using l10n::words;
using service_status::Overall;

QString notRespondingFor(qint64 seconds, bool russian) {
  return words(russian, "not responding for ", "не отвечает ") + durationText(seconds, russian);
}

}  // namespace

QString durationText(qint64 seconds, bool russian) {
  const qint64 minutes = seconds / 60;
  if (minutes > 59) return QString::number(seconds / 3600) + words(russian, " h", " ч");
  return QString::number(std::max<qint64>(1, minutes)) + words(russian, " min", " мин");
}

StatusCardTexts statusCardTexts(const std::optional<service_status::ServiceStatus>& status, bool highlight,
                                bool russian) {
  StatusCardTexts texts;
  if (!status) return texts;
  texts.visible = true;
  texts.caption = words(russian, "Status", "Состояние");
  const std::vector<service_status::Component> down = status->down();
  if (status->overall == Overall::unknown) {
    texts.title = words(russian, "Status unknown", "Состояние неизвестно");
  } else if (!down.empty()) {
    texts.dot = status->overall == Overall::outage ? StatusDot::danger : StatusDot::warning;
    texts.title = down.front().nameIn(russian);
    texts.line = notRespondingFor(down.front().seconds, russian);
    if (down.size() > 1) {
      const QString more = QString::number(down.size() - 1);
      texts.line += QStringLiteral(", ") + (russian ? QStringLiteral("и ещё ") + more
                                                    : QStringLiteral("and ") + more + QStringLiteral(" more"));
    }
  } else if (highlight) {
    texts.dot = StatusDot::warning;
    texts.title = words(russian, "The selected route is not responding", "Выбранный маршрут не отвечает");
    texts.line = words(russian, "The service is available, but this path failed on your network",
                       "Общий сервис доступен, но этот путь не прошёл проверку на вашей сети");
  } else {
    texts.dot = StatusDot::success;
    texts.title = words(russian, "Service is up", "Сервис работает");
  }
  return texts;
}

StatusPageTexts statusPageTexts(const std::optional<service_status::ServiceStatus>& status, const QDateTime& now,
                                bool russian) {
  StatusPageTexts texts{.header = words(russian, "Service status", "Состояние сервиса"),
                        .empty = words(russian, "No status yet. It will appear as soon as the app can fetch it.",
                                       "Данных о состоянии пока нет. Они появятся, как только приложение сможет их "
                                       "получить."),
                        .refresh = words(russian, "Refresh", "Обновить")};
  if (!status || status->components.empty()) return texts;
  for (const service_status::Component& component : status->components) {
    texts.rows.push_back(
        {component.nameIn(russian), component.up,
         component.up ? words(russian, "up", "работает") : notRespondingFor(component.seconds, russian)});
  }
  const qint64 age = std::max<qint64>(0, status->fetchedAt.secsTo(now));
  texts.updated = russian ? QStringLiteral("обновлено ") + durationText(age, true) + QStringLiteral(" назад")
                          : QStringLiteral("updated ") + durationText(age, false) + QStringLiteral(" ago");
  return texts;
}

}  // namespace orvantis::home
