#include "app/features/servers/servers_controller.h"

#include "app/core/foundation/debug_log.h"
#include "app/core/l10n/texts.h"
#include "app/core/recovery/stored_switch.h"
#include "app/core/vpn/vpn_controller.h"
#include "app/features/servers/server_rows.h"

namespace orvantis::servers {

ServersController::ServersController(vpn::VpnController& vpn, recovery::StoredSwitch& autoServer,
                                     recovery::StoredSwitch& autoReconnect, const l10n::LocaleController& locale,
                                     QObject* parent)
    : QObject(parent), vpn_(vpn), autoServer_(autoServer), autoReconnect_(autoReconnect), locale_(locale) {
  connect(&locale_, &l10n::LocaleController::changed, this, &ServersController::update);
  connect(&vpn_, &vpn::VpnController::changed, this, &ServersController::update);
  connect(&autoServer_, &recovery::StoredSwitch::changed, this, &ServersController::changed);
  connect(&autoReconnect_, &recovery::StoredSwitch::changed, this, &ServersController::changed);
  update();
}

bool ServersController::autoServer() const { return autoServer_.on(); }
bool ServersController::autoReconnect() const { return autoReconnect_.on(); }
void ServersController::setAutoServer(bool on) { autoServer_.set(on); }
void ServersController::setAutoReconnect(bool on) { autoReconnect_.set(on); }

void ServersController::update() {
  QVariantList groups;
  for (const GroupRow& group : serverRows(vpn_.groups(), vpn_.selectedLink(), locale_.texts())) {
    QVariantList servers;
    for (const ServerRow& server : group.servers) {
      servers.append(QVariantMap{{QStringLiteral("id"), server.id},
                                 {QStringLiteral("label"), server.label},
                                 {QStringLiteral("selected"), server.selected}});
    }
    groups.append(QVariantMap{{QStringLiteral("name"), group.name},
                              {QStringLiteral("subtitle"), group.subtitle},
                              {QStringLiteral("holdsSelected"), group.holdsSelected},
                              {QStringLiteral("servers"), servers}});
  }
  if (groups == groups_) return;
  groups_ = std::move(groups);
  emit changed();
}

void ServersController::select(const QString& id) { selectServer(id); }

QCoro::Task<> ServersController::selectServer(QString id) {
  // A restart onto the new server may fail; the snapshot tells the person.
  try {
    auto selecting = vpn_.select(std::move(id));
    co_await std::move(selecting);
  } catch (const std::exception& failure) {
    debugLine(QStringLiteral("selecting the server failed: ") + QString::fromUtf8(failure.what()));
  }
}

}  // namespace orvantis::servers
