// Ad blocking on the real plugin and the real core (v2ray behind the xray
// adapter), in proxy mode: a listed name asked for through the core's SOCKS
// and HTTP inbounds goes nowhere, a name under an exception reaches the far
// end. The VLESS server on loopback sends whatever it carries to the web
// site on loopback, so no name is looked up and nothing leaves the machine.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>

#include "app/core/adblock/adblock_settings.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/plugin_clients/plugin_core_platform.h"
#include "app/core/vpn/vpn_controller.h"
#include "app/core/vpn_config/local_ports.h"
#include "host/plugin_host.h"
#include "tests/support/event_loop_waits.h"
#include "tests/support/loopback_http_client.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/loopback_vless_server.h"
#include "tests/support/socks5_client.h"

namespace orvantis::vpn {
namespace {

using namespace std::chrono_literals;
using orvantis::testing::spinUntil;

constexpr char kBody[] = "the far end";
// Listed by the bundled EasyList; "t.adx.opera.com" by EasyPrivacy, and
// the exception of its parent lets it through.
constexpr char kListed[] = "adnxs.com";
constexpr char kExcepted[] = "t.adx.opera.com";

std::optional<std::string> ThroughSocks(std::uint16_t socksPort, const std::string& name) {
  orvantis::testing::UniqueFd connection = orvantis::testing::Socks5Connect(socksPort, name, 80);
  if (!connection.valid()) return std::nullopt;
  return orvantis::testing::HttpGetBody(connection.get(), "/", name);
}

std::optional<std::string> ThroughHttpProxy(std::uint16_t httpPort, const std::string& name) {
  orvantis::testing::UniqueFd connection = orvantis::testing::ConnectLoopback(httpPort);
  if (!connection.valid()) return std::nullopt;
  return orvantis::testing::HttpGetBody(connection.get(), "http://" + name + "/", name);
}

class AdBlockWithThePlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(server.ready());
    QString error;
    ASSERT_TRUE(host.loadPlugin(QStringLiteral(ORVANTIS_PLUGIN_PATH), "TesselVlessPluginRegisterWithRegistrar", &error))
        << error.toStdString();
    preferences.setString(QStringLiteral("orvantis.windows.mode"), QStringLiteral("proxy"));
    preferences.setValue(QString::fromLatin1(adblock::kAdBlockPreferenceKey),
                         QJsonObject{{"enabled", true}, {"exceptions", QJsonArray{"adx.opera.com"}}});
  }

  QTemporaryDir folder;
  orvantis::testing::LoopbackHttpServer web{kBody};
  orvantis::testing::LoopbackVlessServer server{folder.path().toStdString(),
                                                orvantis::testing::LoopbackVlessServer::kUserId, web.port()};
  host::PluginHost host;
  PreferencesStore preferences{folder.filePath(QStringLiteral("preferences.json"))};
  PluginCorePlatform platform{host};
};

TEST_F(AdBlockWithThePlugin, AListedNameGoesNowhereWhileANameUnderAnExceptionGetsThrough) {
  VpnController vpn(preferences, platform);
  QCoro::waitFor(vpn.ready());
  vpn.setConnectivityCheckUrl(QStringLiteral("http://127.0.0.1:%1/").arg(web.port()));
  vpn.setSubscription(QStringLiteral("vless://%1@127.0.0.1:%2?encryption=none&type=tcp#Loopback")
                          .arg(QString::fromLatin1(orvantis::testing::LoopbackVlessServer::kUserId))
                          .arg(server.port()));
  QCoro::waitFor(vpn.connect());
  ASSERT_TRUE(spinUntil([&] { return vpn.snapshot().state == VpnState::on; }, 30s))
      << vpn.snapshot().errorDetail.value_or(QString()).toStdString();

  // The core listens on the SOCKS port of the first free shift, HTTP one above.
  std::uint16_t socks = 0;
  for (int shift = 0; shift <= 90 && socks == 0; shift += 10) {
    const auto candidate = static_cast<std::uint16_t>(socksPortOf(vpn.selected()->config) + shift);
    if (ThroughSocks(candidate, kExcepted) == kBody) socks = candidate;
  }
  ASSERT_NE(socks, 0) << "the excepted name did not get through";
  const auto http = static_cast<std::uint16_t>(socks + 1);
  EXPECT_EQ(ThroughHttpProxy(http, kExcepted), kBody);
  const int servedBefore = web.served();
  EXPECT_NE(ThroughSocks(socks, kListed), kBody);
  EXPECT_NE(ThroughHttpProxy(http, kListed), kBody);
  EXPECT_EQ(web.served(), servedBefore) << "the listed name reached the far end";

  QCoro::waitFor(vpn.disconnect());
  EXPECT_EQ(vpn.snapshot(), VpnSnapshot::idle());
}

}  // namespace
}  // namespace orvantis::vpn
