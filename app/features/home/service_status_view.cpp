/*
 * Keeps the texts of the status card and the status page ready for QML. Signals from the status,
 * VPN and locale controllers and a repeating timer all lead to update, which rebuilds both sets
 * from current values before it emits changed. The getters then read only these cached texts,
 * while refresh passes the request to the status controller.
 */
#include "app/features/home/service_status_view.h"

#include <QVariantMap>

#include "app/core/service_status/status_controller.h"
#include "app/core/vpn/vpn_controller.h"

namespace orvantis::home {


ServiceStatusView::ServiceStatusView(service_status::StatusController& status, vpn::VpnController& vpn,
                                     const l10n::LocaleController& locale, QObject* parent)
    : QObject(parent), status_(status), vpn_(vpn), locale_(locale) {
  connect(&status_, &service_status::StatusController::changed, this, &ServiceStatusView::update);
  connect(&vpn_, &vpn::VpnController::changed, this, &ServiceStatusView::update);
  connect(&locale_, &l10n::LocaleController::changed, this, &ServiceStatusView::update);
  connect(&clock_, &QTimer::timeout, this, &ServiceStatusView::update);
  // The page's age text changes with time alone, with no signal from a controller, so a tick every
  // 30 seconds rebuilds it.
  clock_.start(std::chrono::seconds(30));
  // Gives the getters real texts at once, without waiting for the first signal or tick.
  update();
}

void ServiceStatusView::update() {
  const vpn::VpnSnapshot& snapshot = vpn_.snapshot();
  // The route in use looks broken, whatever the service says.
  const bool highlight =
      snapshot.error == vpn::VpnError::serverSilent || snapshot.trafficStalled || snapshot.recovering;
  // The highlight goes to the card only; the page reports the service's components whatever the
  // local route does.
  card_ = statusCardTexts(status_.status(), highlight, locale_.texts());
  page_ = statusPageTexts(status_.status(), QDateTime::currentDateTime(), locale_.texts());
  emit changed();
}

QString ServiceStatusView::cardDot() const {
  switch (card_.dot) {
    case StatusDot::success:
      return QStringLiteral("success");
    case StatusDot::warning:
      return QStringLiteral("warning");
    case StatusDot::danger:
      return QStringLiteral("danger");
    case StatusDot::neutral:
      break;
  }
  return QStringLiteral("neutral");
}

// QML reads the rows by these keys, so a renamed key must be changed there too.
QVariantList ServiceStatusView::pageRows() const {
  QVariantList rows;
  for (const StatusRow& row : page_.rows) {
    rows.append(QVariantMap{
        {QStringLiteral("name"), row.name}, {QStringLiteral("up"), row.up}, {QStringLiteral("state"), row.state}});
  }
  return rows;
}

void ServiceStatusView::refresh() { status_.refresh(); }

}  // namespace orvantis::home
