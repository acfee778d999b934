#pragma once
// What the home screen's status card and the status screen say about the
// service's status, in English or Russian.

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

#include "app/core/l10n/texts.h"
#include "app/core/service_status/service_status.h"

namespace orvantis::home {

enum class StatusDot { neutral, success, warning, danger };

struct StatusCardTexts {
  bool visible = false;  // nothing at all before a status was fetched
  StatusDot dot = StatusDot::neutral;
  QString caption;
  QString title;
  QString line;  // empty: none
};

// `highlight`: the selected route looks broken although the service may be up.
StatusCardTexts statusCardTexts(const std::optional<service_status::ServiceStatus>& status, bool highlight,
                                const l10n::L& l);

// "2 h" when over 59 minutes, else the minutes, at least 1 ("1 min").
QString durationText(qint64 seconds, const l10n::L& l);

struct StatusRow {
  QString name;
  bool up = false;
  QString state;  // "up", or "not responding for …"
};

struct StatusPageTexts {
  QString header;
  QString empty;  // shown instead of rows when there are none
  std::vector<StatusRow> rows;
  QString updated;  // empty without rows
  QString refresh;
};

StatusPageTexts statusPageTexts(const std::optional<service_status::ServiceStatus>& status, const QDateTime& now,
                                const l10n::L& l);

}  // namespace orvantis::home
