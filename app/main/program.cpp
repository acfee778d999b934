#include "app/main/program.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QStandardPaths>
#include <QUrl>

#include <system_error>

#include "app/core/adblock/adblock_controller.h"
#include "app/core/build_settings/build_settings.h"
#include "app/core/bypass/bypass_apps_controller.h"
#include "app/core/bypass/bypass_hosts_controller.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/core/diagnostics_store/initialize_diagnostics.h"
#include "app/core/foundation/async_helpers.h"
#include "app/core/foundation/debug_log.h"
#include "app/core/foundation/quit_on_signals.h"
#include "app/core/network/own_requests.h"
#include "app/core/platform/platform_services.h"
#include "app/core/plugin_clients/executable_file_dialog.h"
#include "app/core/plugin_clients/plugin_core_platform.h"
#include "app/core/plugin_clients/plugin_installed_programs.h"
#include "app/core/plugin_clients/plugin_kill_switch.h"
#include "app/core/plugin_clients/plugin_protected_store.h"
#include "app/core/probes/measurement_telemetry.h"
#include "app/core/probes/probe_controller.h"
#include "app/core/probes/probe_core.h"
#include "app/core/recovery/auto_reconnect_controller.h"
#include "app/core/recovery/auto_server_controller.h"
#include "app/core/secrets/secret_context.h"
#include "app/core/secrets/storage_health.h"
#include "app/core/secrets/storage_migration.h"
#include "app/core/service_status/status_controller.h"
#include "app/core/startup/open_external.h"
#include "app/core/telemetry/telemetry_service.h"
#include "app/core/updates/update_attempt_folder.h"
#include "app/core/updates/update_controller.h"
#include "app/core/vpn/kill_switch_controller.h"

// The screens' QML modules are linked in statically; whoever builds the program gets them.
Q_IMPORT_QML_PLUGIN(Orvantis_MainPlugin)
Q_IMPORT_QML_PLUGIN(Orvantis_UiPlugin)
Q_IMPORT_QML_PLUGIN(Orvantis_HomePlugin)
Q_IMPORT_QML_PLUGIN(Orvantis_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Orvantis_ServersPlugin)
Q_IMPORT_QML_PLUGIN(Orvantis_UpdatePlugin)
Q_IMPORT_QML_PLUGIN(Orvantis_SettingsPlugin)

namespace orvantis::shell {
namespace {

using std::chrono::seconds;

// The journal attaches within three seconds or later in the background;
// until then the recorder works in memory and says so.
QCoro::Task<> attachJournal(QString folder) {
  const platform::PackageInfo package = platform::packageInfo();
  auto journal = initializeDiagnostics(Diagnostics::current(), folder, package.version.toStdString(),
                                       package.buildNumber.toStdString());
  const Bounded<void> attached = co_await withTimeout(std::move(journal), seconds(3));
  if (attached.timedOut) Diagnostics::current().setPersistenceFailure(DiagnosticPersistence::setup, true);
}

// The first screen waits at most three seconds for the migration of
// protected secrets; it goes on in the background when slower.
QCoro::Task<> migrateSecrets(secrets::SecretContext& secrets, PreferencesStore& preferences) {
  auto migration = secrets::retryStorageMigration(secrets, preferences);
  const Bounded<void> migrated = co_await withTimeout(std::move(migration), seconds(3));
  if (migrated.timedOut) {
    secrets::storageHealth().failure(QStringLiteral("startup"), DiagnosticStage::startup,
                                     std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::timed_out))));
  }
}

QString buildSetting(std::string_view value) { return QString::fromUtf8(value.data(), int(value.size())); }

// The connection against the service's hosts and check address of the build,
// with the measurements and switches it works with.
std::shared_ptr<vpn::VpnController> connectionOfTheBuild(ProviderScope& scope, secrets::SecretContext& secrets) {
  auto& autoServer = scope.get<recovery::AutoServerController>();
  auto& probeController = scope.provide(std::make_shared<probes::ProbeController>(
      [&autoServer] { return autoServer.on(); }, scope.get<probes::MeasurementTelemetry>()));
  auto connection = std::make_shared<vpn::VpnController>(
      scope.provided<PreferencesStore>(), scope.provided<vpn::CorePlatform>(), vpn::VpnTimings{}, builtInServiceHosts(),
      &secrets,
      vpn::VpnCollaborators{&scope.get<recovery::AutoReconnectController>(), &autoServer, &probeController,
                            &scope.get<probes::MeasurementTelemetry>(), &scope.provided<vpn::KillSwitchController>(),
                            &scope.provided<bypass::BypassHostsController>(),
                            &scope.provided<bypass::BypassAppsController>()});
  connection->setConnectivityCheckUrl(buildSetting(build_settings::kConnectivityCheckUrl));
  return connection;
}

// Measurements reach the service through the account's hosts, only with consent.
void provideTelemetry(ProviderScope& scope, PreferencesStore& preferences, const api::ApiSettings& service) {
  auto telemetry = std::make_shared<telemetry::TelemetryService>(
      preferences, telemetry::TelemetrySetup{.primaryBase = service.primaryBase(),
                                             .cdnBase = service.cdnBase(),
                                             .tls = [ca = service.extraCaFile] { return network::tlsTrusting(ca); },
                                             .appVersion = platform::packageInfo().version});
  scope.provide<probes::MeasurementTelemetry>(telemetry);
  scope.provide(std::move(telemetry));
}

// Body text in Manrope; the display face is EB Garamond under the name the
// screens use for it.
void useProductFonts() {
  QFont::insertSubstitution(QStringLiteral("CormorantGaramond"), QStringLiteral("EB Garamond"));
  QFont body(QStringLiteral("Manrope"));
  body.setPointSizeF(QGuiApplication::font().pointSizeF());
  QGuiApplication::setFont(body);
}

}  // namespace

updates::UpdateSetup updatesOfTheBuild() {
  return {.tls = network::buildTls,
          .temporaryDirectory = platform::standardFolders().temporary,
          .openExternal = [](const QString& link) { return openExternal(link); }};
}

void prepareApplication(QGuiApplication& application) {
  QGuiApplication::setApplicationName(QStringLiteral("Orvantis"));
  QGuiApplication::setOrganizationName(QStringLiteral("Orvantis"));
  useProductFonts();
  // Ctrl+C or a polite kill tears down in order: proxy restored, core stopped.
  quitOnStopSignals(application);
  Diagnostics::current().setPersistenceEnabled(true);
  // Measurement folders of a run that crashed hold server credentials.
  probes::purgeLeftoverProbeFolders();
  // Update downloads of a run that was killed; a running install's folder is younger.
  updates::sweepLeftoverAttempts(platform::standardFolders().temporary, QDateTime::currentDateTime());
}

ProgramSetup ProgramSetup::forThisUser() {
  const QString support = platform::standardFolders().applicationSupport;
  return {
      .preferencesFile =
          QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.json"),
      .account = AccountSetup::fromBuildSettings(),
      .systemLanguage = QLocale().language() == QLocale::Russian ? l10n::Language::russian : l10n::Language::english,
      .journalFolder = support};
}

bool loadPluginBesideProgram(host::PluginHost& host) {
  // QLibrary adds the platform's prefix and suffix to the base name.
  QString loadError;
  if (host.loadPlugin(QCoreApplication::applicationDirPath() + QStringLiteral("/tessel_vless_windows_plugin"),
                      "TesselVlessPluginRegisterWithRegistrar", &loadError)) {
    return true;
  }
  debugLine(QStringLiteral("the plugin did not load: ") + loadError);
  return false;
}

Program::Program(host::PluginHost& host, const ProgramSetup& setup,
                 const std::function<void(PreferencesStore&)>& prepare)
    : gate_(std::make_unique<BootstrapGate>()) {
  auto& preferences = scope_.provide(std::make_shared<PreferencesStore>(setup.preferencesFile));
  if (prepare) prepare(preferences);
  auto& store = scope_.provide(std::make_shared<secrets::PluginProtectedStore>(host));
  auto& secrets = scope_.provide(
      std::make_shared<secrets::SecretContext>(secrets::SecretContext{store, secrets::storageHealth()}));
  scope_.provide<vpn::CorePlatform>(std::make_shared<vpn::PluginCorePlatform>(host));
  provideTelemetry(scope_, preferences, setup.account.settings);
  auto& killSwitchPlatform = scope_.provide<vpn::KillSwitchPlatform>(std::make_shared<vpn::PluginKillSwitch>(host));
  scope_.provide(std::make_shared<vpn::KillSwitchController>(preferences, killSwitchPlatform));
  scope_.provide(std::make_shared<bypass::BypassHostsController>(preferences));
  scope_.provide(std::make_shared<bypass::BypassAppsController>(preferences));
  scope_.provide<bypass::InstalledProgramsSource>(
      std::make_shared<bypass::PluginInstalledPrograms>(host, &bypass::chooseExecutableWithQt));
  vpn_ = &scope_.provide(connectionOfTheBuild(scope_, secrets));
  auto& account = scope_.provide(std::make_shared<AccountWiring>(setup.account, preferences, secrets, *vpn_));
  account.startWhenReady(*gate_);
  // Taken now: once an update has replaced the executable, its path names the new one.
  updateRuntime_ = &scope_.provide(
      std::make_shared<ProgramUpdateRuntime>(*vpn_, QCoreApplication::applicationFilePath(), setup.packageManager));
  auto& updates =
      scope_.provide(std::make_shared<updates::UpdateController>(preferences, *updateRuntime_, setup.updates));
  auto& appearance = scope_.provide(std::make_shared<appearance::AppearanceController>(preferences));
  // For the settings screen; a connect reads the stored settings itself.
  scope_.provide(std::make_shared<adblock::AdBlockController>(preferences));
  auto& locale = scope_.provide(std::make_shared<l10n::LocaleController>(preferences, setup.systemLanguage));
  // The account's service publishes its status beside its API.
  auto& serviceStatus = scope_.provide(std::make_shared<service_status::StatusController>(
      ServiceHosts{.primary = setup.account.settings.primaryHost, .cdn = setup.account.settings.cdnHost},
      [ca = setup.account.settings.extraCaFile] { return network::tlsTrusting(ca); }));
  auto& messages = scope_.provide(std::make_shared<messages::MessagesController>(
      [&api = account.api()] { return api.notices(); }, preferences, setup.account.hosts));
  screens_ = std::make_unique<ShellScreens>(
      *gate_, account.controller(), account.api(), *vpn_, scope_.provided<vpn::KillSwitchController>(),
      scope_.provided<probes::ProbeController>(), scope_.get<recovery::AutoServerController>(),
      scope_.get<recovery::AutoReconnectController>(), updates, appearance, locale, serviceStatus, messages,
      scope_.provided<telemetry::TelemetryService>().consent(), preferences, setup.account.hosts);
  engine_ = std::make_unique<QQmlApplicationEngine>();
  // Our QML modules sit at the root of the resources (Qt 6.4 does not look there by itself).
  engine_->addImportPath(QStringLiteral("qrc:/"));
  engine_->setInitialProperties(screens_->windowProperties());
  engine_->load(QUrl(QStringLiteral("qrc:/Orvantis/Main/Main.qml")));
  if (engine_->rootObjects().size() != 1) return;
  window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().first());
  host.setWindow(window_);

  gate_->run([this, &secrets, &preferences, journal = setup.journalFolder]() -> QCoro::Task<> {
    if (!journal.isEmpty()) co_await attachJournal(journal);
    co_await migrateSecrets(secrets, preferences);
    co_await vpn_->ready();
  });
}

QString Program::restartAfterExit() const {
  return updateRuntime_ != nullptr ? updateRuntime_->restartAfterExit() : QString();
}

}  // namespace orvantis::shell
