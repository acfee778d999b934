/*
 * Wires the program's objects together in one provider scope, from the stored preferences up to
 * the loaded QML window. The store, the secrets and the platform go into the scope before the
 * controller is taken out of it, and the account is handed the gate before the gate runs. Members
 * are destroyed in reverse order of declaration, so the engine and its window go before the
 * screens, the gate and the scope.
 */
#include "tests/app/features/program_window.h"


#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include "app/core/recovery/auto_reconnect_controller.h"
#include "app/core/recovery/auto_server_controller.h"
#include "app/core/sekrety/secret_context.h"
#include "app/core/sekrety/storage_health.h"
#include "app/core/sekrety/zashchishchennoe_hranilishche.h"
#include "app/core/vpn/plugin_vless_platform.h"
#include "tests/app/core/api/service_settings.h"

// The linker may drop a static QML module that nothing refers to; these references keep the
// modules in the program, so that QML imports of them resolve.
Q_IMPORT_QML_PLUGIN(Orvantis_MainPlugin)
Q_IMPORT_QML_PLUGIN(Orvantis_HomePlugin)
Q_IMPORT_QML_PLUGIN(Orvantis_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Orvantis_ServersPlugin)

namespace orvantis::testing {

shell::AccountSetup accountSetupFor(const DevServiceProcess& service, const QString& folder) {
  return {.settings = apiSettingsOf(service),
          .hosts = serviceHostsOf(service),
          .cookieFolder = folder + QStringLiteral("/orvantis-session")};
}

ProgramWindow::ProgramWindow(host::PluginHost& host, const DevServiceProcess& service, const QString& folder,
                             const std::function<void(PreferencesStore&)>& prepare) {
  auto& preferences =
      scope_.provide(std::make_shared<PreferencesStore>(folder + QStringLiteral("/preferences.json")));
  if (prepare) prepare(preferences);
  auto& store = scope_.provide(std::make_shared<sekrety::ZashchishchennoeHranilishche>(host));
  auto& secrets = scope_.provide(
      std::make_shared<sekrety::SecretContext>(sekrety::SecretContext{store, sekrety::storageHealth()}));
  // Registered as the interface, not as the concrete plugin class, and before the controller is
  // asked for.
  scope_.provide<vpn::VlessPlatform>(std::make_shared<vpn::PluginVlessPlatform>(host));
  vpn_ = &scope_.get<vpn::VpnController>();
  const shell::AccountSetup setup = accountSetupFor(service, folder);
  auto& account = scope_.provide(std::make_shared<shell::AccountWiring>(setup, preferences, secrets, *vpn_));
  account.startWhenReady(gate_);
  screens_ = std::make_unique<shell::ShellScreens>(gate_, account.controller(), *vpn_,
                                                   scope_.get<recovery::AutoServerController>(),
                                                   scope_.get<recovery::AutoReconnectController>(), setup.hosts, false);
  engine_.addImportPath(QStringLiteral("qrc:/"));
  engine_.setInitialProperties(screens_->windowProperties());
  engine_.load(QUrl(QStringLiteral("qrc:/Orvantis/Main/Main.qml")));
  // A failed load leaves no root object: window_ stays null and the gate is not run.
  if (engine_.rootObjects().size() != 1) return;
  window_ = qobject_cast<QQuickWindow*>(engine_.rootObjects().first());
  gate_.run([this]() -> QCoro::Task<> { co_await vpn_->ready(); });
}

}  // namespace orvantis::testing
