#include "app/features/servers/servers_controller.h"

#include "app/core/foundation/debug_log.h"
#include "app/core/l10n/words.h"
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
  for (const GroupRow& group : serverRows(vpn_.groups(), vpn_.selectedLink(), locale_.russian())) {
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

QVariantMap ServersController::texts() const {
  const auto pick = [this](const char* english, const char* russian) {
    return l10n::words(locale_.russian(), english, russian);
  };
  return {{QStringLiteral("title"), pick("Servers", "Серверы")},
          {QStringLiteral("back"), pick("Back", "Назад")},
          {QStringLiteral("autoServer"), pick("Pick a node for me", "Выбирать узел за меня")},
          {QStringLiteral("autoServerHint"),
           pick("After a check the app picks the best node: those that often go silent under load are dropped "
                "first, then the fastest of the rest is chosen",
                "После проверки приложение само встанет на лучший узел: сперва отбрасываются те, что часто молчат "
                "под нагрузкой, потом из оставшихся берётся самый быстрый")},
          {QStringLiteral("autoReconnect"), pick("Switch on a dropout", "Переключаться при обрыве")},
          {QStringLiteral("autoReconnectHint"),
           pick("After a dropout, check reachable routes and restore the connection. On mobile data, keep whitelist "
                "routes preferred if you were using them; on Wi-Fi, prefer regular servers. The exit country may "
                "change",
                "При обрыве проверим доступность и восстановим связь. На мобильной сети сохраним приоритет белых "
                "списков, если вы ими пользовались; на Wi-Fi предпочтём обычные серверы. Страна выхода может "
                "измениться")},
          {QStringLiteral("empty"), pick("No servers yet.", "Серверов пока нет.")},
          {QStringLiteral("emptyHint"),
           pick("Sign in — your subscription will load itself.", "Войдите в аккаунт — подписка загрузится сама.")},
          {QStringLiteral("note"),
           pick("On a computer only the ordinary nodes are listed: the mobile-network path is for carriers, not for "
                "a wired connection, and the list on a phone is different.",
                "На компьютере показаны только обычные узлы: обход для мобильных сетей нужен операторам, а не "
                "проводному интернету, и на телефоне список другой.")}};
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
