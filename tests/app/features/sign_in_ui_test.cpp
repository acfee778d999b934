// The window as the program builds it — Main.qml, its screens and the real
// controllers over the real plugin's protected store — against the local
// service on loopback: a person signs in with the demo account through the
// screens, opens the servers, sees them and picks one. Runs inside a private
// Secret Service; the start-up work before the gate is not this test's.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>
#include <memory>

#include "app/core/foundation/preferences_store.h"
#include "app/core/foundation/provider_scope.h"
#include "app/core/sekrety/secret_context.h"
#include "app/core/sekrety/storage_health.h"
#include "app/core/sekrety/zashchishchennoe_hranilishche.h"
#include "app/core/vpn/plugin_vless_platform.h"
#include "app/core/vpn/vpn_controller.h"
#include "app/main/account_wiring.h"
#include "app/main/shell_screens.h"
#include "host/plugin_host.h"
#include "tests/app/core/sekrety/plugin_secrets.h"
#include "tests/tools/devservice/devservice_process.h"

Q_IMPORT_QML_PLUGIN(Orvantis_MainPlugin)
Q_IMPORT_QML_PLUGIN(Orvantis_HomePlugin)
Q_IMPORT_QML_PLUGIN(Orvantis_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Orvantis_ServersPlugin)

namespace orvantis::testing {
namespace {

// The first visible item of that name under `root`, depth first.
QQuickItem* visibleItem(QQuickItem* root, const QString& name) {
  if (root == nullptr || !root->isVisible()) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = visibleItem(child, name)) return found;
  }
  return nullptr;
}

// The person's part: finds controls by name, presses and types as a person would.
class Person {
 public:
  explicit Person(QQuickWindow& window) : window_(window) {}

  // The control once it is visible and has kept its place for a moment (page
  // transitions have ended); null after 20 s.
  QQuickItem* await(const QString& name) {
    QQuickItem* item = nullptr;
    QPointF at;
    QElapsedTimer still;
    const bool found = QTest::qWaitFor(
        [&] {
          item = visibleItem(window_.contentItem(), name);
          if (item == nullptr) return false;
          const QPointF now = item->mapToScene(QPointF(0, 0));
          if (now != at || !still.isValid()) {
            at = now;
            still.start();
          }
          return still.elapsed() >= 300;
        },
        20000);
    // What the window showed instead, for whoever reads the failure.
    if (!found) window_.grabWindow().save(QDir::temp().filePath(name + QStringLiteral("-missing.png")));
    return found ? item : nullptr;
  }

  bool press(const QString& name) {
    QQuickItem* item = await(name);
    if (item == nullptr) return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window_, Qt::LeftButton, {}, centre.toPoint());
    return true;
  }

  // Latin letters only.
  bool type(const QString& name, const QString& text) {
    if (!press(name)) return false;
    for (const QChar letter : text) QTest::keyClick(&window_, letter.toLatin1());
    return true;
  }

  QString text(const QString& name) {
    QQuickItem* item = await(name);
    return item == nullptr ? QStringLiteral("<no %1>").arg(name) : item->property("text").toString();
  }

 private:
  QQuickWindow& window_;
};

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

  // The program's account setup, pointed at this service.
  shell::AccountSetup accountSetup() const {
    const nlohmann::json& ready = service_->startLine();
    api::ApiSettings settings;
    settings.primaryHost = QString::fromStdString(ready.value("primary", ""));
    settings.cdnHost = QString::fromStdString(ready.value("cdn", ""));
    settings.serviceDomain = QStringLiteral("orvantis.test");
    settings.sealingPublicKey = service_->sealingPublicKey();
    settings.extraCaFile = QString::fromStdString(service_->caPath());
    return {.settings = settings,
            .hosts = {QString::fromStdString(ready.value("subscription", "")), settings.cdnHost,
                      QStringLiteral("orvantis.test")},
            .cookieFolder = folder_.filePath(QStringLiteral("orvantis-session"))};
  }

  static DevServiceProcess* service_;
  QTemporaryDir folder_;
  host::PluginHost host_;
};

DevServiceProcess* SignInUiTest::service_ = nullptr;

TEST_F(SignInUiTest, DemoAccountSignsInSeesTheServersAndPicksOne) {
  // The parts as the program's entry makes them.
  ProviderScope scope;
  auto& preferences =
      scope.provide(std::make_shared<PreferencesStore>(folder_.filePath(QStringLiteral("preferences.json"))));
  auto& store = scope.provide(std::make_shared<sekrety::ZashchishchennoeHranilishche>(host_));
  auto& secrets = scope.provide(
      std::make_shared<sekrety::SecretContext>(sekrety::SecretContext{store, sekrety::storageHealth()}));
  scope.provide<vpn::VlessPlatform>(std::make_shared<vpn::PluginVlessPlatform>(host_));
  auto& vpn = scope.get<vpn::VpnController>();
  const shell::AccountSetup setup = accountSetup();
  auto& account = scope.provide(std::make_shared<shell::AccountWiring>(setup, preferences, secrets, vpn));
  BootstrapGate gate(false);
  account.startWhenReady(gate);
  shell::ShellScreens screens(gate, account.controller(), vpn, setup.hosts, false);
  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  engine.setInitialProperties(screens.windowProperties());
  engine.load(QUrl(QStringLiteral("qrc:/Orvantis/Main/Main.qml")));
  ASSERT_EQ(engine.rootObjects().size(), 1);
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  ASSERT_NE(window, nullptr);
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  gate.run([]() -> QCoro::Task<> { co_return; });
  Person person(*window);

  // Nobody has signed in on this machine: the sign-in form comes first.
  ASSERT_NE(person.await(QStringLiteral("signInScreen")), nullptr);
  EXPECT_EQ(person.text(QStringLiteral("signInTitle")), QStringLiteral("Sign in"));
  ASSERT_TRUE(person.type(QStringLiteral("signInEmailField"), QStringLiteral("demo@orvantis.test")));
  ASSERT_TRUE(person.type(QStringLiteral("signInPasswordField"), QStringLiteral("orvantis-demo-1")));
  ASSERT_TRUE(person.press(QStringLiteral("signInSubmit")));

  // Signed in, the home screen; its bar leads to the servers.
  ASSERT_TRUE(person.press(QStringLiteral("nav_servers"))) << person.text(QStringLiteral("signInError")).toStdString();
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

  // Back in the list, the chosen place names its server; the others count theirs.
  ASSERT_TRUE(person.press(QStringLiteral("nav_servers")));
  EXPECT_EQ(person.text(QStringLiteral("serverGroupSubtitle_%1").arg(last)), QStringLiteral("VLESS — main"));
  EXPECT_EQ(person.text(QStringLiteral("serverGroupSubtitle_0")), QStringLiteral("1 entries"));
  window->grabWindow().save(QDir::temp().filePath(QStringLiteral("servers_after_sign_in.png")));
}

}  // namespace
}  // namespace orvantis::testing

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
