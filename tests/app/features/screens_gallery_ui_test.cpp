// The screens a person meets first, photographed in English and Russian,
// light and dark, for whoever reviews how they look: the telemetry question,
// home and the account
// page signed out, sign-in on a computer without a Secret Service (with its
// note that the sign-in will not be remembered), the account page, home, the
// server list, the service's status and the settings. The real program
// against the local service on loopback; no core is started.

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include "app/core/foundation/preferences_store.h"
#include "tests/app/core/secrets/plugin_secrets.h"
#include "tests/app/features/looks.h"
#include "tests/app/features/person.h"
#include "tests/app/features/program_setup.h"
#include "tests/app/features/sign_in_path.h"

namespace orvantis::testing {
namespace {

class ScreensGalleryUiTest : public ::testing::TestWithParam<Look> {
 protected:
  static void SetUpTestSuite() {
    leaveEverySessionBus();
    service_ = new DevServiceProcess(ORVANTIS_DEVSERVICE_PROGRAM);
    folder_ = new QTemporaryDir();
  }
  static void TearDownTestSuite() {
    delete std::exchange(folder_, nullptr);
    delete std::exchange(service_, nullptr);
  }

  void SetUp() override {
    ASSERT_TRUE(service_->ready()) << service_->errorOutput().toStdString();
    QString error;
    ASSERT_TRUE(host_.loadPlugin(QStringLiteral(ORVANTIS_PLUGIN_PATH), "TesselVlessPluginRegisterWithRegistrar", &error))
        << error.toStdString();
    wearPalette(GetParam());
    ASSERT_TRUE(shots_.removeRecursively() || !shots_.exists());
  }

  QString shot(const char* step) const { return shots_.filePath(QLatin1String(step) + QStringLiteral(".png")); }

  static DevServiceProcess* service_;
  // One installation for every look: one device on the demo account, which
  // allows only a few.
  static QTemporaryDir* folder_;
  host::PluginHost host_;
  QDir shots_{QStringLiteral(ORVANTIS_SCREENSHOTS "/") + QLatin1String(GetParam().name)};
};

DevServiceProcess* ScreensGalleryUiTest::service_ = nullptr;
QTemporaryDir* ScreensGalleryUiTest::folder_ = nullptr;

TEST_P(ScreensGalleryUiTest, FirstScreens) {
  shell::ProgramSetup setup = programSetupFor(*service_, folder_->path());
  setup.systemLanguage = GetParam().language();
  // Every look meets the telemetry question, though the looks share one installation.
  shell::Program program(host_, setup, [](PreferencesStore& preferences) {
    preferences.remove(QStringLiteral("telemetry.consent.version"));
  });
  QQuickWindow* window = program.window();
  ASSERT_NE(window, nullptr);
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  Person person(*window);

  ASSERT_NE(person.await(QStringLiteral("consentAllow")), nullptr);
  EXPECT_TRUE(person.photograph(shot("00-telemetry-question")));
  ASSERT_NE(arriveHome(person), nullptr);
  EXPECT_TRUE(person.photograph(shot("01-home-signed-out")));
  ASSERT_TRUE(person.press(QStringLiteral("nav_account")));
  ASSERT_NE(person.await(QStringLiteral("accountSignedOutCard")), nullptr);
  EXPECT_TRUE(person.photograph(shot("02-account-signed-out")));
  ASSERT_TRUE(person.press(QStringLiteral("nav_home")));
  const QString signedIn = signInAsDemo(person, [&] {
    EXPECT_NE(person.await(QStringLiteral("signInStorageNote")), nullptr) << "no Secret Service: the note is shown";
    EXPECT_TRUE(person.photograph(shot("03-sign-in-not-remembered")));
  });
  ASSERT_TRUE(signedIn.isEmpty()) << signedIn.toStdString();
  EXPECT_TRUE(person.photograph(shot("04-account")));

  ASSERT_TRUE(person.press(QStringLiteral("nav_home")));
  ASSERT_NE(person.await(QStringLiteral("mainButton")), nullptr);
  EXPECT_TRUE(person.photograph(shot("05-home")));
  ASSERT_TRUE(person.press(QStringLiteral("statusCard")));
  ASSERT_NE(person.await(QStringLiteral("statusRow_1")), nullptr) << "the demo status has two components";
  EXPECT_TRUE(person.photograph(shot("08-status")));
  ASSERT_TRUE(person.press(QStringLiteral("statusBack")));
  EXPECT_EQ(person.text(QStringLiteral("statusTitle")),
            GetParam().russian ? QStringLiteral("Сервис работает") : QStringLiteral("Service is up"));
  ASSERT_TRUE(person.press(QStringLiteral("server")));
  ASSERT_NE(person.await(QStringLiteral("serverGroup_0")), nullptr);
  EXPECT_TRUE(person.photograph(shot("06-servers")));
  ASSERT_TRUE(person.press(QStringLiteral("nav_settings")));
  ASSERT_NE(person.await(QStringLiteral("updateRow")), nullptr);
  EXPECT_TRUE(person.photograph(shot("07-settings")));
  // The telemetry card's switch gives consent and withdraws it.
  ASSERT_TRUE(person.press(QStringLiteral("telemetrySwitch")));
  EXPECT_TRUE(visibleItem(window->contentItem(), QStringLiteral("telemetrySwitch"))->property("checked").toBool());
  ASSERT_TRUE(person.press(QStringLiteral("telemetrySwitch")));
  EXPECT_FALSE(visibleItem(window->contentItem(), QStringLiteral("telemetrySwitch"))->property("checked").toBool());
  ASSERT_TRUE(person.press(QStringLiteral("nav_account")));
  ASSERT_NE(person.await(QStringLiteral("accountSignedInCard")), nullptr);
  ASSERT_TRUE(person.press(QStringLiteral("accountBack")));
  ASSERT_NE(person.await(QStringLiteral("mainButton")), nullptr) << "back from a page reached by the bar leads home";
}

INSTANTIATE_TEST_SUITE_P(Looks, ScreensGalleryUiTest, ::testing::ValuesIn(kLooks),
                         [](const ::testing::TestParamInfo<Look>& look) { return testNameOf(look.param); });

}  // namespace
}  // namespace orvantis::testing
