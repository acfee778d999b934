// The program `orvantis`: opens the window, loads the native plugin from the
// program's own folder, and builds the controllers under one provider scope.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

#include <system_error>

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/diagnostics/error_capture.h"
#include "app/core/diagnostics_store/initialize_diagnostics.h"
#include "app/core/foundation/debug_log.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/foundation/provider_scope.h"
#include "app/core/foundation/quit_on_signals.h"
#include "app/core/platform/platform_services.h"
#include "app/core/probes/probe_core.h"
#include "app/core/recovery/auto_reconnect_controller.h"
#include "app/core/recovery/auto_server_controller.h"
#include "app/core/sekrety/secret_context.h"
#include "app/core/sekrety/storage_health.h"
#include "app/core/sekrety/storage_migration.h"
#include "app/core/sekrety/zashchishchennoe_hranilishche.h"
#include "app/core/vpn/plugin_vless_platform.h"
#include "app/core/vpn/vpn_controller.h"
#include "app/main/account_wiring.h"
#include "app/main/bootstrap_gate.h"
#include "app/main/shell_screens.h"
#include "host/plugin_host.h"

Q_IMPORT_QML_PLUGIN(Orvantis_MainPlugin)
Q_IMPORT_QML_PLUGIN(Orvantis_HomePlugin)
Q_IMPORT_QML_PLUGIN(Orvantis_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Orvantis_ServersPlugin)

namespace {

bool InterfaceIsRussian() { return QLocale().language() == QLocale::Russian; }

// Body text in Manrope; the display face is EB Garamond under the name the
// screens use for it.
void UseProductFonts() {
  QFont::insertSubstitution(QStringLiteral("CormorantGaramond"), QStringLiteral("EB Garamond"));
  QFont body(QStringLiteral("Manrope"));
  body.setPointSizeF(QGuiApplication::font().pointSizeF());
  QGuiApplication::setFont(body);
}

QString PreferencesFile() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         QStringLiteral("/preferences.json");
}

int runApp(int argc, char* argv[]) {
  QElapsedTimer started;
  started.start();
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Orvantis"));
  QGuiApplication::setOrganizationName(QStringLiteral("Orvantis"));
  UseProductFonts();
  // Ctrl+C or a polite kill tears down in order: proxy restored, core stopped.
  orvantis::quitOnStopSignals(app);
  orvantis::Diagnostics::current().setPersistenceEnabled(true);
  // Measurement folders of a run that crashed hold server credentials.
  orvantis::probes::purgeLeftoverProbeFolders();

  orvantis::host::PluginHost host;
  orvantis::ProviderScope scope;
  const bool russian = InterfaceIsRussian();
  BootstrapGate gate(russian);

  // The plugin registers before any controller calls it. QLibrary adds the
  // platform's prefix and suffix to the base name.
  QString loadError;
  if (!host.loadPlugin(QCoreApplication::applicationDirPath() + QStringLiteral("/tessel_vless_windows_plugin"),
                       "TesselVlessPluginRegisterWithRegistrar", &loadError)) {
    orvantis::debugLine(QStringLiteral("плагин не загрузился: ") + loadError);
  }

  auto& preferences = scope.provide(std::make_shared<orvantis::PreferencesStore>(PreferencesFile()));
  auto& protectedStore =
      scope.provide(std::make_shared<orvantis::sekrety::ZashchishchennoeHranilishche>(host));
  auto& secrets = scope.provide(std::make_shared<orvantis::sekrety::SecretContext>(
      orvantis::sekrety::SecretContext{protectedStore, orvantis::sekrety::storageHealth()}));
  scope.provide<orvantis::vpn::VlessPlatform>(std::make_shared<orvantis::vpn::PluginVlessPlatform>(host));
  auto& vpn = scope.get<orvantis::vpn::VpnController>();
  const orvantis::shell::AccountSetup accountSetup = orvantis::shell::AccountSetup::fromBuildSettings();
  auto& account = scope.provide(
      std::make_shared<orvantis::shell::AccountWiring>(accountSetup, preferences, secrets, vpn));
  account.startWhenReady(gate);
  orvantis::shell::ShellScreens screens(gate, account.controller(), vpn,
                                        scope.get<orvantis::recovery::AutoServerController>(),
                                        scope.get<orvantis::recovery::AutoReconnectController>(), accountSetup.hosts,
                                        russian);
  QQmlApplicationEngine engine;
  // Our QML modules sit at the root of the resources (Qt 6.4 does not look there by itself).
  engine.addImportPath(QStringLiteral("qrc:/"));
  engine.setInitialProperties(screens.windowProperties());
  engine.load(QUrl(QStringLiteral("qrc:/Orvantis/Main/Main.qml")));
  if (engine.rootObjects().isEmpty()) return 1;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  host.setWindow(window);
  // How long a person waits for the first picture; the bench reads this line.
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [started] { orvantis::debugLine(QStringLiteral("first frame after %1 ms").arg(started.elapsed())); },
      Qt::SingleShotConnection);

  gate.run([&]() -> QCoro::Task<> {
    // The journal attaches within three seconds or later in the background;
    // until then the recorder works in memory and says so.
    const orvantis::platform::PackageInfo package = orvantis::platform::packageInfo();
    auto journal = orvantis::initializeDiagnostics(
        orvantis::Diagnostics::current(), orvantis::platform::standardFolders().applicationSupport,
        package.version.toStdString(), package.buildNumber.toStdString());
    const orvantis::Bounded<void> attached = co_await orvantis::withTimeout(std::move(journal), std::chrono::seconds(3));
    if (attached.timedOut) {
      orvantis::Diagnostics::current().setPersistenceFailure(orvantis::DiagnosticPersistence::setup, true);
    }
    // The first screen waits at most three seconds for the migration of
    // protected secrets; it goes on in the background when slower.
    auto migration = orvantis::sekrety::retryStorageMigration(secrets, preferences);
    const orvantis::Bounded<void> migrated = co_await orvantis::withTimeout(std::move(migration), std::chrono::seconds(3));
    if (migrated.timedOut) {
      orvantis::sekrety::storageHealth().failure(
          QStringLiteral("startup"), orvantis::DiagnosticStage::startup,
          std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::timed_out))));
    }
    co_await vpn.ready();
  });
  return app.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  return orvantis::runDiagnosticApp([&] { return runApp(argc, argv); });
}
