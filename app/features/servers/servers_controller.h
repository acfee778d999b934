#pragma once
// The servers screen's view of the VPN controller and the measurements: the
// location groups with their servers, the selected one and the delays
// marked, the choice of another, and a fresh measurement of all.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <QCoroTask>
#include "app/core/l10n/locale_controller.h"
#include "app/features/servers/server_group_model.h"

namespace orvantis::vpn {
class VpnController;
}
namespace orvantis::recovery {
class StoredSwitch;
}
namespace orvantis::probes {
class ProbeController;
}

namespace orvantis::servers {

class ServersController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the program")
  // Roles: name, subtitle, holdsSelected, fastest, servers (see ServerGroupModel).
  Q_PROPERTY(QAbstractItemModel* groups READ groups CONSTANT)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  // "Checking…", "Partial check", "measured by the app", or empty.
  Q_PROPERTY(QString probeStatus READ probeStatus NOTIFY changed)
  Q_PROPERTY(bool probing READ probing NOTIFY changed)
  Q_PROPERTY(bool skippedWhileConnected READ skippedWhileConnected NOTIFY changed)
  // "Pick a node for me" and "Switch on a dropout".
  Q_PROPERTY(bool autoServer READ autoServer NOTIFY changed)
  Q_PROPERTY(bool autoReconnect READ autoReconnect NOTIFY changed)

 public:
  ServersController(vpn::VpnController& vpn, probes::ProbeController& probes, recovery::StoredSwitch& autoServer,
                    recovery::StoredSwitch& autoReconnect, const l10n::LocaleController& locale,
                    QObject* parent = nullptr);

  QAbstractItemModel* groups() { return &groups_; }
  bool empty() const { return groups_.rowCount() == 0; }
  QString probeStatus() const;
  bool probing() const;
  bool skippedWhileConnected() const;
  bool autoServer() const;
  bool autoReconnect() const;

  Q_INVOKABLE void select(const QString& id);
  // Measures every server; does nothing while a measurement runs.
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void setAutoServer(bool on);
  Q_INVOKABLE void setAutoReconnect(bool on);

 signals:
  void changed();

 private:
  void update();
  QCoro::Task<> selectServer(QString id);
  QCoro::Task<> measureAll();

  vpn::VpnController& vpn_;
  probes::ProbeController& probes_;
  recovery::StoredSwitch& autoServer_;
  recovery::StoredSwitch& autoReconnect_;
  const l10n::LocaleController& locale_;
  ServerGroupModel groups_;
};

}  // namespace orvantis::servers
