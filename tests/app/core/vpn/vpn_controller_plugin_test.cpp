// The connection controller driving the real plugin library and the real
// core (v2ray behind the xray adapter) to a VLESS server on loopback, in
// proxy mode and (with rights) in the full tunnel, inside a network
// namespace of the test's own.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

#include <unistd.h>

#include "app/core/foundation/preferences_store.h"
#include "app/core/plugin_clients/plugin_core_platform.h"
#include "app/core/plugin_clients/plugin_kill_switch.h"
#include "app/core/vpn/kill_switch_controller.h"
#include "app/core/vpn/vpn_controller.h"
#include "app/core/vpn_config/local_ports.h"
#include "host/plugin_host.h"
#include "tests/plugin/tunnel/network_state.h"
#include "tests/support/event_loop_waits.h"
#include "tests/support/loopback_http_client.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_vless_server.h"
#include "tests/support/socks5_client.h"

namespace orvantis::vpn {
namespace {

using orvantis::testing::spinUntil;

using namespace std::chrono_literals;

QString Subscription(std::uint16_t serverPort) {
  return QStringLiteral("vless://%1@127.0.0.1:%2?encryption=none&type=tcp#Loopback")
      .arg(QString::fromLatin1(orvantis::testing::LoopbackVlessServer::kUserId))
      .arg(serverPort);
}

// A VLESS server and a web site on loopback, the real plugin loaded; the
// preferences in a folder of the test's own.
class VpnControllerWithThePlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(server.ready());
    QString error;
    ASSERT_TRUE(host.loadPlugin(QStringLiteral(ORVANTIS_PLUGIN_PATH), "TesselVlessPluginRegisterWithRegistrar", &error))
        << error.toStdString();
  }

  // The controller, started, its check address the loopback site's.
  VpnController& start(KillSwitchController* killSwitch = nullptr) {
    vpn = std::make_unique<VpnController>(preferences, platform, VpnTimings{}, ServiceHosts{}, nullptr,
                                          VpnCollaborators{.killSwitch = killSwitch});
    QCoro::waitFor(vpn->ready());
    vpn->setConnectivityCheckUrl(QStringLiteral("http://127.0.0.1:%1/").arg(web.port()));
    vpn->setSubscription(Subscription(server.port()));
    return *vpn;
  }

  QTemporaryDir folder;
  orvantis::testing::LoopbackHttpServer web{"hello through the core"};
  orvantis::testing::LoopbackVlessServer server{folder.path().toStdString()};
  host::PluginHost host;
  PreferencesStore preferences{folder.filePath(QStringLiteral("preferences.json"))};
  PluginCorePlatform platform{host};
  PluginKillSwitch firewall{host};
  std::unique_ptr<VpnController> vpn;
};

TEST_F(VpnControllerWithThePlugin, ConnectsThroughTheRealCoreAndStops) {
  preferences.setString(QStringLiteral("orvantis.windows.mode"), QStringLiteral("proxy"));
  VpnController& vpn = start();

  QCoro::waitFor(vpn.connect());
  ASSERT_EQ(vpn.snapshot().state, VpnState::connecting);
  // The first CONNECTED opens verification: a request through the core's HTTP
  // inbound to the connectivity check, answered by the loopback web server.
  const int servedBefore = web.served();
  ASSERT_TRUE(spinUntil([&] { return vpn.snapshot().state == VpnState::on; }, 20s))
      << vpn.snapshot().errorDetail.value_or(QString()).toStdString();
  EXPECT_GT(web.served(), servedBefore);

  // The core listens on the SOCKS port of the first free shift.
  const int socks = socksPortOf(vpn.selected()->config);
  bool carried = false;
  for (int shift = 0; shift <= 90 && !carried; shift += 10) {
    auto connection = orvantis::testing::Socks5Connect(static_cast<std::uint16_t>(socks + shift),
                                                        "127.0.0.1", web.port());
    carried = connection.valid() &&
              orvantis::testing::HttpGetBody(connection.get(), "/", "127.0.0.1") == "hello through the core";
  }
  EXPECT_TRUE(carried);
  EXPECT_TRUE(spinUntil([&] { return vpn.snapshot().download > 0; }, 15s));

  QCoro::waitFor(vpn.disconnect());
  EXPECT_EQ(vpn.snapshot(), VpnSnapshot::idle());
}

// The program runs in a network namespace of its own (in_new_netns.sh), where
// the tunnel may change the firewall and the routes.
TEST_F(VpnControllerWithThePlugin, TunnelModeWithRightsConnectsThroughTheFullTunnelAndUndoesIt) {
  if (geteuid() != 0) GTEST_SKIP() << "tunnel mode is chosen only with administrator rights";
  ASSERT_FALSE(orvantis::testing::InMachinesOwnNamespace()) << orvantis::testing::kOwnNamespaceRefusal;
  const std::string before = orvantis::testing::NetworkState();
  VpnController& vpn = start();
  ASSERT_EQ(vpn.connectionMode(), ConnectionMode::tunnel) << "the default for a person with administrator rights";

  QCoro::waitFor(vpn.connect());
  ASSERT_TRUE(spinUntil([&] { return vpn.snapshot().state == VpnState::on; }, 20s))
      << vpn.snapshot().errorDetail.value_or(QString()).toStdString();
  EXPECT_FALSE(vpn.snapshot().proxyFallback);
  EXPECT_EQ(vpn.effectiveMode(), ConnectionMode::tunnel);
  EXPECT_TRUE(orvantis::testing::SteeringTableExists());

  QCoro::waitFor(vpn.disconnect());
  EXPECT_EQ(vpn.snapshot(), VpnSnapshot::idle());
  EXPECT_EQ(orvantis::testing::NetworkState(), before);
}

// The kill switch on the real firewall of the namespace: in place from the
// start and between tunnels, gone while a verified tunnel carries the
// traffic, and turning it off gives the network back as it was.
TEST_F(VpnControllerWithThePlugin, TheKillSwitchBlocksEveryGapBetweenTunnelsUntilItIsTurnedOff) {
  if (geteuid() != 0) GTEST_SKIP() << "the kill switch needs administrator rights";
  ASSERT_FALSE(orvantis::testing::InMachinesOwnNamespace()) << orvantis::testing::kOwnNamespaceRefusal;
  const std::string before = orvantis::testing::NetworkState();
  preferences.setBool(KillSwitchController::kPreferenceKey, true);
  KillSwitchController killSwitch(preferences, firewall);
  VpnController& vpn = start(&killSwitch);
  EXPECT_TRUE(spinUntil([] { return orvantis::testing::KillSwitchTableExists(); }, 20s))
      << "armed before anything connects";

  QCoro::waitFor(vpn.connect());
  ASSERT_TRUE(spinUntil([&] { return vpn.snapshot().state == VpnState::on; }, 20s))
      << vpn.snapshot().errorDetail.value_or(QString()).toStdString();
  EXPECT_TRUE(spinUntil([] { return !orvantis::testing::KillSwitchTableExists(); }, 20s))
      << "a verified tunnel carries everything; no block is needed";

  QCoro::waitFor(vpn.disconnect());
  EXPECT_TRUE(spinUntil([] { return orvantis::testing::KillSwitchTableExists(); }, 20s)) << "armed at the stop";

  EXPECT_TRUE(QCoro::waitFor(killSwitch.toggle(false)));
  EXPECT_FALSE(orvantis::testing::KillSwitchTableExists());
  EXPECT_FALSE(QCoro::waitFor(firewall.blockInstalled())) << "the persistent flag is cleared too";
  EXPECT_EQ(orvantis::testing::NetworkState(), before);
}

}  // namespace
}  // namespace orvantis::vpn
