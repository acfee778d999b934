// A person's whole path through the window, on real parts only: the program's
// window and controllers, the real plugin and core (v2ray behind the xray
// adapter), the local service whose demo servers are VLESS servers on
// loopback, GNOME's proxy settings in the test's own key file. The person
// signs in, picks a server, connects, browses through the system proxy,
// watches the counters grow and disconnects; afterwards nothing of the
// connection is left. Each step is photographed into the build tree.
// Runs inside a private Secret Service.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "plugin/platform/files.h"
#include "plugin/platform/system_proxy.h"
#include "tests/app/core/secrets/plugin_secrets.h"
#include "tests/app/features/person.h"
#include "tests/app/features/program_setup.h"
#include "tests/app/features/sign_in_path.h"
#include "tests/app/outside/demo_service.h"
#include "tests/app/outside/demo_vless_servers.h"
#include "tests/app/outside/outside_view.h"
#include "tests/app/outside/port_listeners.h"
#include "tests/support/child_process_posix.h"
#include "tests/support/loopback_http_server.h"
#include "tests/tools/devservice/service_control.h"

namespace orvantis::testing {
namespace {

using namespace std::chrono_literals;

// A page large enough that only its own download explains the counters' growth.
const std::string kPage(512 * 1024, 'o');

QString shot(const char* step) { return QStringLiteral(ORVANTIS_SCREENSHOTS "/%1.png").arg(QLatin1String(step)); }

// The proxy the person had set before the program ever ran.
const platform::ProxySettings& usersProxy() {
  static const platform::ProxySettings proxy{{"mode", "'manual'"},     {"http.host", "'192.0.2.10'"},
                                             {"http.port", "8080"},    {"https.host", "'192.0.2.10'"},
                                             {"https.port", "8080"},   {"socks.host", "''"},
                                             {"socks.port", "0"},      {"ignore-hosts", "['localhost']"}};
  return proxy;
}

// The temporary folder's own entries and those of the plugin's private
// configuration folder: where the core's configurations and measurement
// folders go.
std::set<QString> temporaryEntries() {
  const QDir temp(QDir::tempPath());
  std::set<QString> entries;
  for (const QString& name : temp.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
    entries.insert(name);
  }
  const QDir configs(QString::fromStdString(platform::OpenPrivateFolder("tessel_vless").path.string()));
  for (const QString& name : configs.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
    entries.insert(QStringLiteral("tessel_vless/") + name);
  }
  return entries;
}

// Processes running on files of the temporary folder (the VLESS servers and,
// while connected, the core).
std::set<pid_t> processesOnTemporaryFiles() {
  const std::vector<pid_t> found = processesUsing(QDir::tempPath().toStdString());
  return {found.begin(), found.end()};
}

// A process of this test listens on `port`. Other programs on the machine may
// use the product's fixed ports too, and take them the moment they are free.
bool listenedHere(std::uint16_t port) {
  const std::set<pid_t> listeners = listenersOn(port);
  return std::any_of(listeners.begin(), listeners.end(), startedHere);
}

class PersonPathUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(inPrivateSecretService()) << "run through with_secret_service.sh, never against the user's keyring";
    ASSERT_EQ(qgetenv("GSETTINGS_BACKEND"), "keyfile") << "run through ctest: the proxy settings must be the test's own";
    ASSERT_TRUE(page_.listening());
    ASSERT_EQ(service_.problem(), "");
    ASSERT_TRUE(platform::WriteSystemProxy(usersProxy()));
    QString error;
    ASSERT_TRUE(host_.loadPlugin(QStringLiteral(ORVANTIS_PLUGIN_PATH), "TesselVlessPluginRegisterWithRegistrar", &error))
        << error.toStdString();
    // A reviewer sees this run's pictures only.
    ASSERT_TRUE(QDir(QStringLiteral(ORVANTIS_SCREENSHOTS)).removeRecursively());
  }

  QTemporaryDir folder_;
  LoopbackHttpServer page_{kPage};
  // The service where the build looks for it: the program's own hosts and
  // check address, unchanged.
  shell::ProgramSetup setup_{.preferencesFile = folder_.filePath(QStringLiteral("preferences.json")),
                             .account = buildAccountSetup(folder_.path())};
  DemoService service_{setup_.account, folder_.filePath(QStringLiteral("servers")).toStdString()};
  host::PluginHost host_;
};

TEST_F(PersonPathUiTest, SignsInConnectsBrowsesThroughTheSystemProxyAndDisconnects) {
  const std::optional<platform::ProxySettings> proxyBefore = platform::ReadSystemProxy();
  ASSERT_TRUE(proxyBefore);
  const std::set<QString> temporaryBefore = temporaryEntries();
  const std::set<pid_t> processesBefore = processesOnTemporaryFiles();

  // The person chose the system proxy on an earlier run (this test may run
  // with administrator rights, where the full tunnel would be the default).
  shell::Program program(host_, setup_, [](PreferencesStore& preferences) {
    preferences.setString(QStringLiteral("orvantis.windows.mode"), QStringLiteral("proxy"));
  });
  QQuickWindow* window = program.window();
  ASSERT_NE(window, nullptr);
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  auto& vpn = program.vpn();
  Person person(*window);
  QString seen;

  // 1. Signing in with the demo account, from the home screen's server row.
  ASSERT_NE(arriveHome(person), nullptr);
  const QString signedIn = signInAsDemo(person, [&] { EXPECT_TRUE(person.photograph(shot("01-sign-in"))); });
  ASSERT_TRUE(signedIn.isEmpty()) << signedIn.toStdString();

  // 2. Home, not connected yet.
  ASSERT_TRUE(person.press(QStringLiteral("nav_home")));
  ASSERT_TRUE(person.seesText(QStringLiteral("headline"), QStringLiteral("Not connected"), 30, &seen))
      << seen.toStdString() << " / " << person.text(QStringLiteral("signInError")).toStdString();
  EXPECT_EQ(person.text(QStringLiteral("mainButton")), QStringLiteral("Connect"));
  EXPECT_EQ(person.text(QStringLiteral("modeChip")), QStringLiteral("⟳  System proxy")) << "the mode chosen earlier";
  EXPECT_TRUE(person.photograph(shot("02-home-signed-in")));

  // 3. The server list, from the server row: one card per place of the demo subscription.
  ASSERT_TRUE(person.press(QStringLiteral("server")));
  ASSERT_NE(person.await(QStringLiteral("serverList")), nullptr);
  ASSERT_GE(vpn.groups().size(), 2u);
  const int last = static_cast<int>(vpn.groups().size()) - 1;
  ASSERT_NE(person.await(QStringLiteral("serverGroup_%1").arg(last)), nullptr);
  EXPECT_TRUE(person.photograph(shot("03-servers")));

  // 3a. Every server measured from the header's button: the demo servers on
  // loopback answer, so each place shows its fastest server's delay.
  ASSERT_TRUE(person.press(QStringLiteral("serversRefresh")));
  ASSERT_TRUE(person.seesText(QStringLiteral("probeStatus"), QStringLiteral("measured by the app"), 90, &seen))
      << seen.toStdString();
  for (int group = 0; group <= last; ++group) {
    QQuickItem* fastest = person.await(QStringLiteral("serverGroupFastest_%1").arg(group));
    ASSERT_NE(fastest, nullptr);
    EXPECT_TRUE(fastest->isVisible()) << "group " << group << " shows no fastest server";
    EXPECT_EQ(fastest->property("measurement").toMap().value(QStringLiteral("kind")).toString(),
              QStringLiteral("delay"));
  }
  EXPECT_TRUE(person.photograph(shot("03a-servers-measured")));

  // 4. The last place, opened; its server chosen, back home.
  ASSERT_TRUE(person.press(QStringLiteral("serverGroup_%1").arg(last)));
  ASSERT_NE(person.await(QStringLiteral("serverRow_%1_0").arg(last)), nullptr);
  QQuickItem* mark = person.await(QStringLiteral("serverMark_%1_0").arg(last));
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->property("measurement").toMap().value(QStringLiteral("text")).toString().endsWith(u" ms"));
  EXPECT_TRUE(person.photograph(shot("04-server-place-open")));
  ASSERT_TRUE(person.press(QStringLiteral("serverRow_%1_0").arg(last)));
  ASSERT_TRUE(person.seesText(QStringLiteral("server"), vpn.groups().back().name(), 20, &seen)) << seen.toStdString();
  EXPECT_TRUE(person.photograph(shot("05-server-chosen")));

  // 5. Connect: "Connected" only once the tunnel is verified.
  ASSERT_TRUE(person.press(QStringLiteral("mainButton")));
  ASSERT_TRUE(person.seesText(QStringLiteral("headline"), QStringLiteral("Connected"), 60, &seen))
      << seen.toStdString() << " / " << vpn.snapshot().errorDetail.value_or(QString()).toStdString();
  EXPECT_EQ(vpn.snapshot().state, vpn::VpnState::on);
  EXPECT_GT(ServiceControl(service_.process()).count("primary GET /generate_204"), 0)
      << "verified by the build's own check address, through the core";
  EXPECT_EQ(person.text(QStringLiteral("mainButton")), QStringLiteral("Disconnect"));
  EXPECT_EQ(person.text(QStringLiteral("server")), vpn.groups().back().name());
  EXPECT_TRUE(person.photograph(shot("06-connected")));

  // 6. A page fetched through the port the system proxy points at; the
  // counters grow by at least the page, and the screen shows them.
  const std::optional<LocalProxy> proxy = localProxyInEffect();
  ASSERT_TRUE(proxy) << "the system proxy does not point at the core";
  // What must be gone afterwards is there now.
  EXPECT_TRUE(listenedHere(proxy->httpPort) && listenedHere(proxy->socksPort));
  EXPECT_NE(temporaryEntries(), temporaryBefore);
  EXPECT_NE(processesOnTemporaryFiles(), processesBefore);
  const std::int64_t uploadBefore = vpn.snapshot().upload;
  const std::int64_t downloadBefore = vpn.snapshot().download;
  const QString trafficBefore = person.text(QStringLiteral("traffic"));
  const int pagesBefore = page_.served();
  EXPECT_EQ(fetchThroughHttpProxy(proxy->httpPort, page_.port()), kPage);
  EXPECT_EQ(page_.served(), pagesBefore + 1);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return vpn.snapshot().upload > uploadBefore &&
               vpn.snapshot().download - downloadBefore >= static_cast<std::int64_t>(kPage.size());
      },
      20000))
      << "upload " << uploadBefore << " → " << vpn.snapshot().upload << ", download " << downloadBefore << " → "
      << vpn.snapshot().download;
  EXPECT_TRUE(QTest::qWaitFor([&] { return person.text(QStringLiteral("traffic")) != trafficBefore; }, 5000))
      << trafficBefore.toStdString();
  EXPECT_TRUE(person.photograph(shot("07-traffic")));

  // 7. Disconnect.
  ASSERT_TRUE(person.press(QStringLiteral("mainButton")));
  ASSERT_TRUE(person.seesText(QStringLiteral("headline"), QStringLiteral("Not connected"), 30, &seen))
      << seen.toStdString();
  EXPECT_EQ(person.text(QStringLiteral("mainButton")), QStringLiteral("Connect"));
  EXPECT_TRUE(person.photograph(shot("08-disconnected")));

  // Nothing of the connection is left while the program still runs: no core,
  // no listener on its ports, no configuration, and the person's own proxy back.
  EXPECT_TRUE(WaitUntil([&] { return processesOnTemporaryFiles() == processesBefore; }, 10s));
  EXPECT_TRUE(WaitUntil([&] { return !listenedHere(proxy->httpPort) && !listenedHere(proxy->socksPort); }, 10s));
  EXPECT_EQ(temporaryEntries(), temporaryBefore);
  EXPECT_EQ(platform::ReadSystemProxy(), proxyBefore);
}

}  // namespace
}  // namespace orvantis::testing
