#pragma once
// The service's status as the home screen's card and the status screen show
// it: their texts, and the refresh the status screen offers.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include "app/core/l10n/locale_controller.h"
#include "app/features/home/status_texts.h"

namespace orvantis::service_status {
class StatusController;
}
namespace orvantis::vpn {
class VpnController;
}

namespace orvantis::home {

class ServiceStatusView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the program")
  Q_PROPERTY(bool cardVisible READ cardVisible NOTIFY changed)
  // "neutral", "success", "warning" or "danger".
  Q_PROPERTY(QString cardDot READ cardDot NOTIFY changed)
  Q_PROPERTY(QString cardCaption READ cardCaption NOTIFY changed)
  Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY changed)
  Q_PROPERTY(QString cardLine READ cardLine NOTIFY changed)
  Q_PROPERTY(QString pageHeader READ pageHeader NOTIFY changed)
  Q_PROPERTY(QString pageEmpty READ pageEmpty NOTIFY changed)
  // Each: name, up, state.
  Q_PROPERTY(QVariantList pageRows READ pageRows NOTIFY changed)
  Q_PROPERTY(QString pageUpdated READ pageUpdated NOTIFY changed)
  Q_PROPERTY(QString pageRefresh READ pageRefresh NOTIFY changed)

 public:
  ServiceStatusView(service_status::StatusController& status, vpn::VpnController& vpn,
                    const l10n::LocaleController& locale, QObject* parent = nullptr);

  bool cardVisible() const { return card_.visible; }
  QString cardDot() const;
  QString cardCaption() const { return card_.caption; }
  QString cardTitle() const { return card_.title; }
  QString cardLine() const { return card_.line; }
  QString pageHeader() const { return page_.header; }
  QString pageEmpty() const { return page_.empty; }
  QVariantList pageRows() const;
  QString pageUpdated() const { return page_.updated; }
  QString pageRefresh() const { return page_.refresh; }

  Q_INVOKABLE void refresh();

 signals:
  void changed();

 private:
  void update();

  service_status::StatusController& status_;
  vpn::VpnController& vpn_;
  const l10n::LocaleController& locale_;
  StatusCardTexts card_;
  StatusPageTexts page_;
  // "updated N ago" counts on while the window is open.
  QTimer clock_;
};

}  // namespace orvantis::home
