/*
 * Words the service's status for the card and for the page from an optional fetched status. The
 * card sums it up in one dot, title and line, while the page gets one row for each component and
 * the age of the data. Both share the same helpers for component names and durations, so the two
 * places word an outage alike.
 */
#include "app/features/home/status_texts.h"

#include <algorithm>

#include "app/core/l10n/texts.h"

namespace orvantis::home {
namespace {

using l10n::Text;
using service_status::Overall;

QString notRespondingFor(qint64 seconds, const l10n::L& l) {
  return l.text(Text::notRespondingForPrefix) + durationText(seconds, l);
}

QString nameOf(const service_status::Component& component, const l10n::L& l) {
  const bool english = l.language() == l10n::Language::english;
  // A component without an English name keeps its general name in English too.
  return english && component.englishName ? *component.englishName : component.name;
}

}  // namespace

// Rounds down to whole units: 20 seconds gives 1 minute, 3599 gives 59 minutes, and 5400 gives 1
// hour.
QString durationText(qint64 seconds, const l10n::L& l) {
  const qint64 minutes = seconds / 60;
  if (minutes > 59) return QString::number(seconds / 3600) + l.text(Text::hoursUnit);
  return QString::number(std::max<qint64>(1, minutes)) + l.text(Text::minutesUnit);
}

StatusCardTexts statusCardTexts(const std::optional<service_status::ServiceStatus>& status, bool highlight,
                                const l10n::L& l) {
  StatusCardTexts texts;
  if (!status) return texts;
  texts.visible = true;
  texts.caption = l.text(Text::statusCaption);
  const std::vector<service_status::Component> down = status->down();
  // An unknown overall state is tested first, so neither listed failures nor the highlight can
  // colour the card; its dot stays neutral.
  if (status->overall == Overall::unknown) {
    texts.title = l.text(Text::statusUnknown);
  } else if (!down.empty()) {
    texts.dot = status->overall == Overall::outage ? StatusDot::danger : StatusDot::warning;
    texts.title = nameOf(down.front(), l);
    texts.line = notRespondingFor(down.front().seconds, l);
    if (down.size() > 1) {
      // The title already names the first failed component, so only the rest are counted: with
      // three down, the line ends with 2 more.
      const QString more = QString::number(down.size() - 1);
      texts.line += QStringLiteral(", ") + l.text(Text::andMore).arg(more);
    }
  } else if (highlight) {
    texts.dot = StatusDot::warning;
    texts.title = l.text(Text::selectedRouteDown);
    texts.line = l.text(Text::pathFailedHere);
  } else {
    texts.dot = StatusDot::success;
    texts.title = l.text(Text::serviceIsUp);
  }
  return texts;
}

StatusPageTexts statusPageTexts(const std::optional<service_status::ServiceStatus>& status, const QDateTime& now,
                                const l10n::L& l) {
  StatusPageTexts texts{
      .header = l.text(Text::serviceStatus), .empty = l.text(Text::noStatusYet), .refresh = l.text(Text::refresh)};
  // Without components the page keeps its header, empty text and refresh label, and no age is
  // shown.
  if (!status || status->components.empty()) return texts;
  for (const service_status::Component& component : status->components) {
    texts.rows.push_back({nameOf(component, l), component.up,
                          component.up ? l.text(Text::componentUp) : notRespondingFor(component.seconds, l)});
  }
  // A clock set back after the fetch would give a negative age; it counts as zero, which
  // durationText shows as 1 minute.
  const qint64 age = std::max<qint64>(0, status->fetchedAt.secsTo(now));
  texts.updated = l.text(Text::updatedAgo).arg(durationText(age, l));
  return texts;
}

}  // namespace orvantis::home
