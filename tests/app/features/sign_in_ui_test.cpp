// The window as the program builds it against the local service on loopback:
// a signed-out person starts on the home screen, finds the sign-in through
// the server row and the account screen, signs in with the demo account,
// opens the servers, sees them and picks one. Runs inside a private Secret
// Service.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "tests/app/core/secrets/plugin_secrets.h"
#include "tests/app/features/person.h"
#include "tests/app/features/program_setup.h"
#include "tests/app/features/sign_in_path.h"

namespace orvantis::testing {
namespace {

class SignInUiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new DevServiceProcess(ORVANTIS_DEVSERVICE_PROGRAM); }
  static void TearDownTestSuite() { delete std::exchange(service_, nullptr); }

  void SetUp() override {
    ASSERT_TRUE(inPrivateSecretService()) << "run through with_secret_service.sh, never against the user's keyring";
    ASSERT_TRUE(service_->ready()) << service_->errorOutput().toStdString();
    QString error;
    ASSERT_TRUE(host_.loadPlugin(QStringLiteral(ORVANTIS_PLUGIN_PATH), "TesselVlessPluginRegisterWithRegistrar", &error))
        << error.toStdString();
  }

  static DevServiceProcess* service_;
  QTemporaryDir folder_;
  host::PluginHost host_;
};

DevServiceProcess* SignInUiTest::service_ = nullptr;

TEST_F(SignInUiTest, DemoAccountSignsInSeesTheServersAndPicksOne) {
  shell::Program program(host_, programSetupFor(*service_, folder_.path()));
  QQuickWindow* window = program.window();
  ASSERT_NE(window, nullptr);
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  auto& vpn = program.vpn();
  Person person(*window);

  // Nobody has signed in on this machine: the home screen, without servers.
  ASSERT_NE(arriveHome(person), nullptr);
  EXPECT_EQ(person.text(QStringLiteral("server")), QStringLiteral("No servers yet"));
  EXPECT_TRUE(person.await(QStringLiteral("nav_home"))->property("checked").toBool());
  // Its server row leads to the account screen, where the sign-in is.
  ASSERT_TRUE(person.press(QStringLiteral("server")));
  ASSERT_NE(person.await(QStringLiteral("accountSignedOutCard")), nullptr);
  ASSERT_TRUE(person.press(QStringLiteral("accountSignIn")));
  EXPECT_EQ(person.text(QStringLiteral("signInTitle")), QStringLiteral("Sign in"));
  ASSERT_TRUE(person.type(QStringLiteral("signInEmailField"), QStringLiteral("demo@orvantis.test")));
  ASSERT_TRUE(person.type(QStringLiteral("signInPasswordField"), QStringLiteral("orvantis-demo-1")));
  ASSERT_TRUE(person.press(QStringLiteral("signInSubmit")));

  // Signed in, the form closes onto the account screen; home's server row now leads to the servers.
  ASSERT_NE(person.await(QStringLiteral("accountSignedInCard")), nullptr)
      << person.text(QStringLiteral("signInError")).toStdString();
  ASSERT_TRUE(person.press(QStringLiteral("nav_home")));
  ASSERT_TRUE(person.press(QStringLiteral("server")));
  ASSERT_NE(person.await(QStringLiteral("serverList")), nullptr);
  int cards = 0;
  while (visibleItem(window->contentItem(), QStringLiteral("serverGroup_%1").arg(cards)) != nullptr) ++cards;
  ASSERT_GE(vpn.groups().size(), 2u) << "the demo subscription has servers in several places";
  EXPECT_EQ(cards, static_cast<int>(vpn.groups().size()));

  // The last place opens to its servers; choosing one goes back home, which names the place.
  const int last = static_cast<int>(vpn.groups().size()) - 1;
  ASSERT_TRUE(person.press(QStringLiteral("serverGroup_%1").arg(last)));
  const QString row = QStringLiteral("serverRow_%1_0").arg(last);
  ASSERT_NE(person.await(row), nullptr);
  EXPECT_EQ(person.text(row), QStringLiteral("VLESS — main"));
  EXPECT_FALSE(person.await(row)->property("selected").toBool());
  ASSERT_TRUE(person.press(row));
  ASSERT_NE(person.await(QStringLiteral("headline")), nullptr);
  EXPECT_EQ(person.text(QStringLiteral("server")), vpn.groups().back().name());
  EXPECT_EQ(vpn.selectedLink(), vpn.groups().back().options().front().id());

  // Back in the list, a card pressed at once opens to its rows (the page is
  // still sliding in at first), the chosen server marked.
  ASSERT_TRUE(person.press(QStringLiteral("server")));
  ASSERT_TRUE(person.press(QStringLiteral("serverGroup_%1").arg(last)));
  ASSERT_NE(person.await(row), nullptr);
  EXPECT_TRUE(person.await(row)->property("selected").toBool());
  // The chosen place names its server; the others count theirs.
  EXPECT_EQ(person.text(QStringLiteral("serverGroupSubtitle_%1").arg(last)), QStringLiteral("VLESS — main"));
  EXPECT_EQ(person.text(QStringLiteral("serverGroupSubtitle_0")), QStringLiteral("1 entry"));

  // The automatic choice is the person's to switch on, and it stays on.
  EXPECT_FALSE(person.await(QStringLiteral("autoServerSwitch"))->property("checked").toBool());
  ASSERT_TRUE(person.press(QStringLiteral("autoServerSwitch")));
  ASSERT_TRUE(person.press(QStringLiteral("autoReconnectSwitch")));
  EXPECT_TRUE(person.await(QStringLiteral("autoServerSwitch"))->property("checked").toBool());
  EXPECT_TRUE(person.await(QStringLiteral("autoReconnectSwitch"))->property("checked").toBool());
  const PreferencesStore stored(folder_.filePath(QStringLiteral("preferences.json")));
  EXPECT_EQ(stored.getBool(QStringLiteral("orvantis.autoServer")), true);
  EXPECT_EQ(stored.getBool(QStringLiteral("orvantis.autoReconnect")), true);

  // The bar: from the settings to the account replaces the page, so back leads home.
  ASSERT_TRUE(person.press(QStringLiteral("nav_settings")));
  ASSERT_NE(person.await(QStringLiteral("settingsScreen")), nullptr);
  ASSERT_TRUE(person.press(QStringLiteral("nav_account")));
  ASSERT_NE(person.await(QStringLiteral("accountSignedInCard")), nullptr);
  EXPECT_TRUE(person.await(QStringLiteral("nav_account"))->property("checked").toBool());
  ASSERT_TRUE(person.press(QStringLiteral("accountBack")));
  ASSERT_NE(person.await(QStringLiteral("mainButton")), nullptr);
  EXPECT_TRUE(person.await(QStringLiteral("nav_home"))->property("checked").toBool());
}

}  // namespace
}  // namespace orvantis::testing
