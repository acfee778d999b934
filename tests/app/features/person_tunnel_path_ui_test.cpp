// A person's connect in the full tunnel through the real window, in the small
// internet of the tunnel tests (test_internet.h): the real program, plugin
// and core, the local service where the build looks for it, handing out the
// internet's VLESS server as the demo account's only server. With root the
// full tunnel is the default: the person signs in and connects, the
// internet's site then sees the VLESS server instead of the client, a lookup
// by name goes through the tunnel, and after the disconnect the namespace's
// routes, rules and firewall are exactly as before. In both languages, light
// and dark, photographed into the build tree. Without a Secret Service, so
// every look signs in anew.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/core/l10n/texts.h"
#include "tests/app/core/secrets/plugin_secrets.h"
#include "tests/app/features/looks.h"
#include "tests/app/features/person.h"
#include "tests/app/features/program_setup.h"
#include "tests/app/features/sign_in_path.h"
#include "tests/app/outside/build_service.h"
#include "tests/plugin/tunnel/network_state.h"
#include "tests/plugin/tunnel/test_internet.h"
#include "tests/support/loopback_vless_server.h"
#include "tests/tools/devservice/service_control.h"

namespace orvantis::testing {
namespace {

using namespace std::chrono_literals;

// The demo data with the internet's VLESS server as the one server of every
// subscription; the path of the file written into `folder`.
QString internetData(const QString& folder) {
  std::ifstream demo(ORVANTIS_DEMO_DATA);
  nlohmann::ordered_json data = nlohmann::ordered_json::parse(demo);
  data["servers"] = nlohmann::ordered_json::array({{{"name", "internet"},
                                                    {"remark", "Test internet"},
                                                    {"address", kServerAddress},
                                                    {"port", kServerPort},
                                                    {"id", LoopbackVlessServer::kUserId}}});
  for (auto& subscription : data["subscriptions"]) subscription["servers"] = {"internet"};
  const QString path = folder + QStringLiteral("/internet-data.json");
  std::ofstream(path.toStdString()) << data.dump(2);
  return path;
}

// The resolver's peers after the first `before`.
std::vector<std::string> peersSince(TestInternet& internet, std::size_t before) {
  const std::vector<std::string> peers = internet.ResolverPeers();
  return {peers.begin() + static_cast<std::ptrdiff_t>(std::min(before, peers.size())), peers.end()};
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

class PersonTunnelPathUiTest : public ::testing::TestWithParam<Look> {
 protected:
  static void SetUpTestSuite() {
    if (geteuid() != 0 || InMachinesOwnNamespace()) return;
    leaveEverySessionBus();
    folder_ = new QTemporaryDir();
    internet_ = new TestInternet(folder_->path().toStdString());
    // The build's own hosts, keys and check address; only the data is the test's.
    service_ =
        new BuildService(buildAccountSetup(folder_->path()), {QStringLiteral("--data"), internetData(folder_->path())});
  }
  static void TearDownTestSuite() {
    delete std::exchange(service_, nullptr);
    delete std::exchange(internet_, nullptr);
    delete std::exchange(folder_, nullptr);
  }

  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "the full tunnel is the default, and may change the network, only as root";
    ASSERT_FALSE(InMachinesOwnNamespace()) << kOwnNamespaceRefusal;
    ASSERT_EQ(internet_->problem(), "");
    ASSERT_EQ(service_->problem(), "");
    QString error;
    ASSERT_TRUE(
        host_.loadPlugin(QStringLiteral(ORVANTIS_PLUGIN_PATH), "TesselVlessPluginRegisterWithRegistrar", &error))
        << error.toStdString();
    wearPalette(GetParam());
    ASSERT_TRUE(shots_.removeRecursively() || !shots_.exists());
    ASSERT_TRUE(shots_.mkpath(QStringLiteral(".")));
  }

  QString shot(const char* step) const { return shots_.filePath(QLatin1String(step) + QStringLiteral(".png")); }

  static QTemporaryDir* folder_;
  static TestInternet* internet_;
  static BuildService* service_;
  host::PluginHost host_;
  QDir shots_{QStringLiteral(ORVANTIS_SCREENSHOTS "/") + QLatin1String(GetParam().name)};
};

QTemporaryDir* PersonTunnelPathUiTest::folder_ = nullptr;
TestInternet* PersonTunnelPathUiTest::internet_ = nullptr;
BuildService* PersonTunnelPathUiTest::service_ = nullptr;

TEST_P(PersonTunnelPathUiTest, ConnectsInTheFullTunnelAndLeavesTheNetworkAsItWas) {
  const l10n::L& texts = l10n::L::of(GetParam().language());
  const std::string before = NetworkState();
  ASSERT_EQ(FetchPage(kSiteAddress, kSiteName), kClientAddress) << "the internet sees the client itself";

  // One installation for every look: one device on the demo account, which allows only a few.
  shell::ProgramSetup setup{.preferencesFile = folder_->filePath(QStringLiteral("preferences.json")),
                            .account = buildAccountSetup(folder_->path()),
                            .systemLanguage = GetParam().language()};
  shell::Program program(host_, setup);
  QQuickWindow* window = program.window();
  ASSERT_NE(window, nullptr);
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  auto& vpn = program.vpn();
  Person person(*window);
  QString seen;

  ASSERT_NE(arriveHome(person), nullptr);
  const QString signedIn = signInAsDemo(person);
  ASSERT_TRUE(signedIn.isEmpty()) << signedIn.toStdString();
  ASSERT_TRUE(person.press(QStringLiteral("nav_home")));
  ASSERT_TRUE(person.seesText(QStringLiteral("headline"), texts.text(l10n::Text::notConnected), 30, &seen))
      << seen.toStdString();
  EXPECT_EQ(person.text(QStringLiteral("server")), QStringLiteral("Test internet"))
      << "the server the service handed out";
  EXPECT_EQ(person.text(QStringLiteral("modeChip")), QStringLiteral("⟳  ") + texts.text(l10n::Text::fullTunnel))
      << "the default with administrator rights";
  EXPECT_TRUE(person.photograph(shot("01-home-full-tunnel")));

  const ServiceControl control(service_->process());
  const int checksBefore = control.count("primary GET /generate_204");
  ASSERT_TRUE(person.press(QStringLiteral("mainButton")));
  ASSERT_TRUE(person.seesText(QStringLiteral("headline"), texts.text(l10n::Text::connected), 60, &seen))
      << seen.toStdString() << " / " << vpn.snapshot().errorDetail.value_or(QString()).toStdString();
  EXPECT_EQ(vpn.snapshot().state, vpn::VpnState::on);
  EXPECT_EQ(vpn.effectiveMode(), vpn::ConnectionMode::tunnel);
  EXPECT_FALSE(vpn.snapshot().proxyFallback);
  // The build's check address is on loopback, which the tunnel never steers:
  // the service answers it directly, so the site below proves the tunnel.
  EXPECT_GT(control.count("primary GET /generate_204"), checksBefore) << "verified by the build's own check address";
  EXPECT_EQ(person.text(QStringLiteral("mainButton")), texts.text(l10n::Text::disconnect));
  EXPECT_TRUE(SteeringTableExists());

  // What this namespace's programs now meet: the site sees the VLESS server,
  // and a lookup by name is carried to the resolver by it too.
  const QString trafficBefore = person.text(QStringLiteral("traffic"));
  EXPECT_EQ(FetchPage(kSiteAddress, kSiteName), kServerAddress);
  const std::size_t peersBefore = internet_->ResolverPeers().size();
  EXPECT_EQ(Lookup(kResolverAddress, kSiteName), kSiteAddress);
  const std::vector<std::string> asked = peersSince(*internet_, peersBefore);
  EXPECT_TRUE(contains(asked, kServerAddress)) << "the lookup was not carried by the VLESS server";
  EXPECT_FALSE(contains(asked, kClientAddress)) << "a lookup went around the tunnel";
  EXPECT_TRUE(QTest::qWaitFor([&] { return person.text(QStringLiteral("traffic")) != trafficBefore; }, 20000))
      << "the tunnel's counters never reached the screen: " << trafficBefore.toStdString();
  EXPECT_TRUE(person.photograph(shot("02-connected")));

  ASSERT_TRUE(person.press(QStringLiteral("mainButton")));
  ASSERT_TRUE(person.seesText(QStringLiteral("headline"), texts.text(l10n::Text::notConnected), 30, &seen))
      << seen.toStdString();
  EXPECT_EQ(person.text(QStringLiteral("mainButton")), texts.text(l10n::Text::connect));
  EXPECT_TRUE(WaitUntil([&] { return NetworkState() == before; }, 10s));
  EXPECT_EQ(NetworkState(), before);
  EXPECT_EQ(FetchPage(kSiteAddress, kSiteName), kClientAddress);
}

INSTANTIATE_TEST_SUITE_P(Looks, PersonTunnelPathUiTest, ::testing::ValuesIn(kLooks),
                         [](const ::testing::TestParamInfo<Look>& look) { return testNameOf(look.param); });

}  // namespace
}  // namespace orvantis::testing
