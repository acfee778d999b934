// A person without administrator rights starts the program while a kill
// switch block of an earlier run is still installed (the plugin's armed
// flag is set): the real plugin cannot remove it without rights, and the
// home screen says why the internet is blocked and offers the restart that
// removes it, instead of failing silently. In both languages, light and dark.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "app/core/l10n/texts.h"
#include "tests/app/core/secrets/plugin_secrets.h"
#include "tests/app/features/looks.h"
#include "tests/app/features/person.h"
#include "tests/app/features/program_setup.h"
#include "tests/app/features/sign_in_path.h"

namespace orvantis::testing {
namespace {

// What the plugin keeps of an armed block across restarts, where it keeps it.
bool SetArmedFlag() {
  const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/orvantis");
  QFile flags(folder + QStringLiteral("/native-flags"));
  return QDir().mkpath(folder) && flags.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         flags.write("KillSwitchArmed=1\n") > 0;
}

class KillSwitchBannerUiTest : public ::testing::TestWithParam<Look> {
 protected:
  void SetUp() override {
    ASSERT_NE(geteuid(), 0u) << "a person without rights: run through as_person_without_rights.sh";
    leaveEverySessionBus();
    ASSERT_TRUE(service.ready()) << service.errorOutput().toStdString();
    ASSERT_TRUE(folder.isValid());
    QString error;
    ASSERT_TRUE(host.loadPlugin(QStringLiteral(ORVANTIS_PLUGIN_PATH), "TesselVlessPluginRegisterWithRegistrar", &error))
        << error.toStdString();
    wearPalette(GetParam());
    ASSERT_TRUE(SetArmedFlag());
  }

  DevServiceProcess service{ORVANTIS_DEVSERVICE_PROGRAM};
  QTemporaryDir folder;
  host::PluginHost host;
  QDir shots{QStringLiteral(ORVANTIS_SCREENSHOTS "/") + QLatin1String(GetParam().name)};
};

TEST_P(KillSwitchBannerUiTest, ABlockLeftByAnEarlierRunIsExplainedWithTheRestartThatRemovesIt) {
  shell::ProgramSetup setup = programSetupFor(service, folder.path());
  setup.systemLanguage = GetParam().language();
  shell::Program program(host, setup);
  QQuickWindow* window = program.window();
  ASSERT_NE(window, nullptr);
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  Person person(*window);

  ASSERT_NE(arriveHome(person), nullptr);
  ASSERT_NE(person.await(QStringLiteral("killSwitchBanner")), nullptr);
  const l10n::L& texts = l10n::L::of(GetParam().language());
  EXPECT_EQ(person.text(QStringLiteral("killSwitchBannerTitle")), texts.text(l10n::Text::killSwitchLeftoverTitle));
  EXPECT_EQ(person.text(QStringLiteral("killSwitchBannerAction")), texts.text(l10n::Text::restartAsAdministrator));
  ASSERT_TRUE(shots.mkpath(QStringLiteral(".")));
  EXPECT_TRUE(person.photograph(shots.filePath(QStringLiteral("home-kill-switch-left-over.png"))));

  ASSERT_TRUE(person.press(QStringLiteral("killSwitchBannerClose")));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return visibleItem(window->contentItem(), QStringLiteral("killSwitchBanner")) == nullptr; }));
}

INSTANTIATE_TEST_SUITE_P(Looks, KillSwitchBannerUiTest, ::testing::ValuesIn(kLooks),
                         [](const ::testing::TestParamInfo<Look>& info) { return testNameOf(info.param); });

}  // namespace
}  // namespace orvantis::testing
