#pragma once
// The servers screen's view of the VPN controller: the location groups with
// their servers, the selected one marked, and the choice of another.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace orvantis::vpn {
class VpnController;
}

namespace orvantis::servers {

class ServersController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the program")
  // Each group: name, subtitle, holdsSelected, servers (each: id, label, selected).
  Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

 public:
  ServersController(vpn::VpnController& vpn, bool russian, QObject* parent = nullptr);

  QVariantList groups() const { return groups_; }
  QVariantMap texts() const;

  Q_INVOKABLE void select(const QString& id);

 signals:
  void changed();

 private:
  void update();
  QCoro::Task<> selectServer(QString id);

  vpn::VpnController& vpn_;
  bool russian_;
  QVariantList groups_;
};

}  // namespace orvantis::servers
