#include "bench/loopback_vpn_session.h"

#include <QCoroTask>

#include "tests/app/core/probes/core_fixture.h"

namespace orvantis::bench {

using namespace std::chrono_literals;

LoopbackVpnSession::LoopbackVpnSession(vpn::ConnectionMode mode) : mode_(mode) {
  // The plugin points the desktop's proxy settings at the core: keep them in a file of the run's own.
  qputenv("GSETTINGS_BACKEND", "keyfile");
  qputenv("XDG_CONFIG_HOME", folder_.filePath(QStringLiteral("config")).toUtf8());
  server_ = std::make_unique<testing::LoopbackVlessServer>(folder_.path().toStdString());
  QString error;
  if (!server_->ready()) {
    failure_ = QStringLiteral("the VLESS server did not start");
    return;
  }
  if (!host_.loadPlugin(QStringLiteral(ORVANTIS_PLUGIN_FILE), "TesselVlessPluginRegisterWithRegistrar", &error)) {
    failure_ = error;
    return;
  }
  preferences_ = std::make_unique<PreferencesStore>(folder_.filePath(QStringLiteral("preferences.json")));
  preferences_->setString(QStringLiteral("orvantis.windows.mode"), vpn::connectionModeName(mode));
  platform_ = std::make_unique<vpn::PluginCorePlatform>(host_);
  controller_ = std::make_unique<vpn::VpnController>(*preferences_, *platform_);
  QCoro::waitFor(controller_->ready());
  controller_->setConnectivityCheckUrl(endpoint_.url().toString());
  controller_->setSubscription(QStringLiteral("vless://%1@127.0.0.1:%2?encryption=none&type=tcp#Bench")
                                   .arg(QString::fromLatin1(testing::LoopbackVlessServer::kUserId))
                                   .arg(server_->port()));
}

bool LoopbackVpnSession::connectVerified() {
  QCoro::waitFor(controller_->connect());
  return probes::testing::spinUntil([&] { return controller_->snapshot().state == vpn::VpnState::on; }, 30s) &&
         controller_->effectiveMode() == mode_;
}

}  // namespace orvantis::bench
