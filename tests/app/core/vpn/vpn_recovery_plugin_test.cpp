// Measurement, automatic choice, verification and recovery against the real
// plugin and the real core (v2ray behind the xray adapter), with servers on
// loopback: VLESS servers that work, a port that refuses, and a listener that
// accepts and never answers.

#include <gtest/gtest.h>

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <optional>

#include "app/core/foundation/preferences_store.h"
#include "app/core/plugin_clients/plugin_core_platform.h"
#include "app/core/probes/measurement_telemetry.h"
#include "app/core/probes/probe_controller.h"
#include "app/core/probes/probe_result.h"
#include "app/core/recovery/auto_reconnect_controller.h"
#include "app/core/recovery/auto_server_controller.h"
#include "app/core/vpn/vpn_controller.h"
#include "host/plugin_host.h"
#include "tests/app/core/probes/check_endpoint.h"
#include "tests/app/core/probes/core_fixture.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/loopback_vless_server.h"

namespace orvantis::vpn {
namespace {

using namespace std::chrono_literals;
using probes::testing::spinUntil;

// Accepts every connection and never says a word.
class SilentListener {
 public:
  SilentListener() {
    // Port 0 lets the system pick a free port, which port() then reads back from the server.
    server_.listen(QHostAddress::LocalHost, 0);
    // One signal can stand for several waiting connections, so the loop drains the queue until it
    // gives null. The sockets stay open, unread and unanswered, until server_ is destroyed.
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) socket->setParent(&server_);
    });
  }
  quint16 port() const { return server_.serverPort(); }

 private:
  QTcpServer server_;
};

class RecordingTelemetry : public probes::MeasurementTelemetry {
 public:
  void send(std::vector<probes::Measurement> measurements) override {
    // Batches are appended and never cleared, so count() covers everything sent since the fixture
    // was built.
    for (probes::Measurement& m : measurements) sent.push_back(std::move(m));
  }
  int count(const QString& probe) const {
    return static_cast<int>(std::count_if(sent.begin(), sent.end(), [&](const auto& m) { return m.probe == probe; }));
  }
  std::vector<probes::Measurement> sent;
};

QString Link(const QString& name, quint16 port) {
  return QStringLiteral("vless://%1@127.0.0.1:%2?encryption=none&type=tcp#%3")
      .arg(QString::fromLatin1(orvantis::testing::LoopbackVlessServer::kUserId))
      .arg(port)
      .arg(name);
}

// Member order matters here. VpnController gets raw pointers to the controllers and the telemetry
// and a reference to the platform, so vpn is declared last and is destroyed first.
class RecoveryWithThePlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // Each loopback server is given a directory of its own inside the temporary folder.
    ASSERT_TRUE(QDir(folder.path()).mkdir("a") && QDir(folder.path()).mkdir("b"));
    working.emplace(folder.filePath("a").toStdString());
    backup.emplace(folder.filePath("b").toStdString());
    ASSERT_TRUE(working->ready() && backup->ready());
    QString error;
    ASSERT_TRUE(host.loadPlugin(QStringLiteral(ORVANTIS_PLUGIN_PATH), "TesselVlessPluginRegisterWithRegistrar", &error))
        << error.toStdString();
    preferences = std::make_unique<PreferencesStore>(folder.filePath(QStringLiteral("preferences.json")));
    // Written before any controller is built on these preferences, so proxy mode is already stored
    // when VpnController is constructed.
    preferences->setString(QStringLiteral("orvantis.windows.mode"), QStringLiteral("proxy"));
    autoReconnect = std::make_unique<recovery::AutoReconnectController>(*preferences);
    autoServer = std::make_unique<recovery::AutoServerController>(*preferences);
    // The lambda asks autoServer at each call, so a test can switch automatic choice on later
    // without rebuilding the probe controller.
    probeController = std::make_unique<probes::ProbeController>([this] { return autoServer->on(); }, telemetry);
    platform = std::make_unique<PluginCorePlatform>(host);

    VpnTimings timings;
    // With a sample every 400 ms, three silent ones take a little over a second, well inside the
    // 15 s a test waits for a stall. Timings not set here keep their defaults.
    timings.watch.sample = 400ms;
    timings.attempts = {.firstPause = 200ms, .secondPause = 300ms, .laterPause = 400ms};
    vpn = std::make_unique<VpnController>(*preferences, *platform, timings, ServiceHosts{}, nullptr,
                                          VpnCollaborators{autoReconnect.get(), autoServer.get(), probeController.get(),
                                                           &telemetry});
    QCoro::waitFor(vpn->ready());
    // Recovery and automatic choice need a core to measure with; with an empty path the probes
    // fail.
    vpn->setProbeCore(QStringLiteral(ORVANTIS_CORE_PATH));
    // Checks go to the local endpoint, which counts its requests for the tests.
    vpn->setConnectivityCheckUrl(check.url().toString());
  }
  void TearDown() override {
    // vpn is still null when an ASSERT ended SetUp early. Otherwise the session is ended here,
    // while the host, platform and servers still exist.
    if (vpn) QCoro::waitFor(vpn->disconnect());
  }
  // Dereferences the selection, so call it only after setSubscription has supplied servers.
  QString Selected() const { return QString::fromStdString(vpn->selected()->url); }

  QTemporaryDir folder;
  probes::testing::CheckEndpoint check;
  // Optional because the path is known only in SetUp, and because a test can kill the server with
  // reset().
  std::optional<orvantis::testing::LoopbackVlessServer> working;
  std::optional<orvantis::testing::LoopbackVlessServer> backup;
  SilentListener silent;
  // Nothing in the fixture listens on this port, so connections to it are refused.
  const quint16 refusing = orvantis::testing::FreeLoopbackPort();
  host::PluginHost host;
  std::unique_ptr<PreferencesStore> preferences;
  RecordingTelemetry telemetry;
  std::unique_ptr<recovery::AutoReconnectController> autoReconnect;
  std::unique_ptr<recovery::AutoServerController> autoServer;
  std::unique_ptr<probes::ProbeController> probeController;
  std::unique_ptr<PluginCorePlatform> platform;
  std::unique_ptr<VpnController> vpn;
};

TEST_F(RecoveryWithThePlugin, MeasuresEveryServerAndChoosesOneThatAnswers) {
  const QString works = Link(QStringLiteral("Amsterdam"), working->port());
  const QString refuses = Link(QStringLiteral("Berlin"), refusing);
  const QString mute = Link(QStringLiteral("Copenhagen"), silent.port());
  // The refusing server comes first because the first entry becomes the selected one, which makes
  // a later change of selection visible.
  vpn->setSubscription(refuses + '\n' + works + '\n' + mute);

  // Results are expected in subscription order, whichever server answers first. A failed
  // measurement shows as a delay below 1.
  const std::vector<probes::ServerDelay> delays = QCoro::waitFor(vpn->probeAll({}));
  ASSERT_EQ(delays.size(), 3u);
  EXPECT_EQ(delays[0].url, refuses);
  EXPECT_LT(delays[0].delayMs, 1);
  EXPECT_EQ(delays[1].url, works);
  EXPECT_TRUE(probes::isUsableDelay(delays[1].delayMs));
  EXPECT_TRUE(delays[1].measurement.ok);
  EXPECT_EQ(delays[2].url, mute);
  EXPECT_LT(delays[2].delayMs, 1);
  EXPECT_TRUE(probes::testing::probeFolders().isEmpty());  // every temporary core cleaned up

  // The manual run with automatic choice: the one that answers is selected,
  // and everything measured goes to telemetry.
  autoServer->set(true);
  // Neither probeAll nor switching automatic choice on moves the selection, so the change below
  // comes from runAll.
  ASSERT_EQ(Selected(), refuses);
  QCoro::waitFor(probeController->runAll());
  EXPECT_EQ(Selected(), works);
  EXPECT_FALSE(probeController->state().running);
  EXPECT_EQ(probeController->state().delays.size(), 3u);
  // The recorder was also present during the direct probeAll, so a total of exactly three leaves
  // no room for a second set from it.
  EXPECT_EQ(telemetry.count(QStringLiteral("node")), 3);
  EXPECT_EQ(telemetry.count(QStringLiteral("baseline")), 1);
  EXPECT_EQ(telemetry.count(QStringLiteral("dns")), 0);  // loopback servers are never layer-probed
}

TEST_F(RecoveryWithThePlugin, AutomaticChoiceConnectsThroughTheFirstThatAnswersAndVerifies) {
  const QString refuses = Link(QStringLiteral("Berlin"), refusing);
  const QString works = Link(QStringLiteral("Amsterdam"), working->port());
  vpn->setSubscription(refuses + '\n' + works + '\n' + Link(QStringLiteral("Copenhagen"), silent.port()));
  autoServer->set(true);
  ASSERT_EQ(Selected(), refuses);

  // Taken before connecting, so that only requests caused by this connection are counted below.
  const int checksBefore = check.requests();
  QCoro::waitFor(vpn->connect());
  // The refusing server was tried first (it was selected), then the first of another group.
  EXPECT_EQ(Selected(), works);
  // connect() can finish before verification does, so the event loop is spun until the state turns
  // on.
  ASSERT_TRUE(spinUntil([&] { return vpn->snapshot().state == VpnState::on; }, 20s))
      << vpn->snapshot().errorDetail.value_or(QString()).toStdString();
  EXPECT_GE(check.requests(), checksBefore + 2);  // the measurement that answered and the verification
  EXPECT_FALSE(vpn->snapshot().autoSelecting);
}

TEST_F(RecoveryWithThePlugin, AServerThatDiesUnderAVerifiedSessionIsReplacedByAnother) {
  const QString first = Link(QStringLiteral("Amsterdam"), working->port());
  const QString second = Link(QStringLiteral("Dublin"), backup->port());
  // Both servers work at first, so the session starts on Amsterdam, and Dublin can only become
  // selected through recovery.
  vpn->setSubscription(first + '\n' + second);
  autoReconnect->set(true);
  QCoro::waitFor(vpn->connect());
  ASSERT_TRUE(spinUntil([&] { return vpn->snapshot().state == VpnState::on; }, 20s));
  ASSERT_EQ(Selected(), first);

  working.reset();  // the server goes away under the running session
  // Three silent samples mark the traffic stalled, then recovery stops the
  // session, probes the servers and connects the one that answers.
  ASSERT_TRUE(spinUntil([&] { return vpn->snapshot().trafficStalled || vpn->snapshot().recovering; }, 15s));
  // Both conditions are needed: the state can still be on for the old session while its traffic is
  // merely marked stalled.
  ASSERT_TRUE(spinUntil([&] { return vpn->snapshot().state == VpnState::on && Selected() == second; }, 60s))
      << "state " << int(vpn->snapshot().state) << " error " << int(vpn->snapshot().error.value_or(VpnError{}));
  EXPECT_FALSE(vpn->snapshot().trafficStalled);
  // A lower bound, because more samples may fail before the session is stopped.
  EXPECT_GE(telemetry.count(QStringLiteral("stall")), 3);
  // Stalls are filed under server name and protocol, so they stay with Amsterdam after the switch
  // to Dublin.
  EXPECT_GE(vpn->localStability().at(probes::pathKey(QStringLiteral("Amsterdam"), QStringLiteral("VLESS"))).stalls,
            3);
}

}  // namespace
}  // namespace orvantis::vpn
