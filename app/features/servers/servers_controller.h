#pragma once
// The servers screen's view of the VPN controller: the location groups with
// their servers, the selected one marked, and the choice of another.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include "app/core/l10n/locale_controller.h"

namespace orvantis::vpn {
class VpnController;
}
namespace orvantis::recovery {
class StoredSwitch;
}

namespace orvantis::servers {

class ServersController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the program")
  // Each group: name, subtitle, holdsSelected, servers (each: id, label, selected).
  Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
  // "Pick a node for me" and "Switch on a dropout".
  Q_PROPERTY(bool autoServer READ autoServer NOTIFY changed)
  Q_PROPERTY(bool autoReconnect READ autoReconnect NOTIFY changed)

 public:
  ServersController(vpn::VpnController& vpn, recovery::StoredSwitch& autoServer, recovery::StoredSwitch& autoReconnect,
                    const l10n::LocaleController& locale, QObject* parent = nullptr);

  QVariantList groups() const { return groups_; }
  bool autoServer() const;
  bool autoReconnect() const;

  Q_INVOKABLE void select(const QString& id);
  Q_INVOKABLE void setAutoServer(bool on);
  Q_INVOKABLE void setAutoReconnect(bool on);

 signals:
  void changed();

 private:
  void update();
  QCoro::Task<> selectServer(QString id);

  vpn::VpnController& vpn_;
  recovery::StoredSwitch& autoServer_;
  recovery::StoredSwitch& autoReconnect_;
  const l10n::LocaleController& locale_;
  QVariantList groups_;
};

}  // namespace orvantis::servers
