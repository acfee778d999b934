// The look and the language as a person changes them in the settings: an
// explicit dark mode over a light desktop, the minimalist mode with its
// palettes, the largest text, Russian over an English system and back; every
// screen follows at once, and the next start keeps the choices. Each look is
// photographed for review. The real program against the local
// service on loopback; no core is started.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include "tests/app/features/looks.h"
#include "tests/app/features/person.h"
#include "tests/app/features/program_setup.h"
#include "tests/app/features/sign_in_path.h"

namespace orvantis::testing {
namespace {

QString shot(const char* step) { return QStringLiteral(ORVANTIS_SCREENSHOTS "/%1.png").arg(QLatin1String(step)); }

// One local service for every test; per test a fresh installation on a light desktop.
class ProgramUiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new DevServiceProcess(ORVANTIS_DEVSERVICE_PROGRAM); }
  static void TearDownTestSuite() { delete std::exchange(service_, nullptr); }

  void SetUp() override {
    ASSERT_TRUE(service_->ready()) << service_->errorOutput().toStdString();
    QString error;
    ASSERT_TRUE(
        host_.loadPlugin(QStringLiteral(ORVANTIS_PLUGIN_PATH), "TesselVlessPluginRegisterWithRegistrar", &error))
        << error.toStdString();
    wearPalette(kLooks[0]);
  }

  shell::ProgramSetup setupFor(bool systemRussian) const {
    shell::ProgramSetup setup = programSetupFor(*service_, folder_.path());
    setup.systemLanguage = systemRussian ? l10n::Language::russian : l10n::Language::english;
    return setup;
  }

  static DevServiceProcess* service_;
  QTemporaryDir folder_;
  host::PluginHost host_;
};

DevServiceProcess* ProgramUiTest::service_ = nullptr;

class AppearanceUiTest : public ProgramUiTest, public ::testing::WithParamInterface<bool> {
 protected:
  shell::ProgramSetup setup() const { return setupFor(GetParam()); }

  QString name(const char* step) const {
    return (GetParam() ? QStringLiteral("russian-") : QStringLiteral("english-")) + QLatin1String(step);
  }

  static QColor windowColour(QQuickWindow& window) { return window.property("color").value<QColor>(); }
};

TEST_P(AppearanceUiTest, ChoicesChangeEveryScreenAtOnceAndOutliveARestart) {
  {
    shell::Program program(host_, setup());
    QQuickWindow* window = program.window();
    ASSERT_NE(window, nullptr);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    Person person(*window);
    ASSERT_NE(arriveHome(person), nullptr);
    EXPECT_GE(windowColour(*window).lightness(), 128) << "a light desktop, followed";

    ASSERT_TRUE(person.press(QStringLiteral("nav_settings")));
    ASSERT_NE(person.await(QStringLiteral("modeChoice_0")), nullptr);
    EXPECT_TRUE(person.await(QStringLiteral("modeChoice_0"))->property("checked").toBool()) << "match system at first";
    EXPECT_EQ(person.await(QStringLiteral("accentChoice_0")), nullptr) << "palettes only in minimalist mode";
    ASSERT_TRUE(person.press(QStringLiteral("modeChoice_2")));
    EXPECT_LT(windowColour(*window).lightness(), 128) << "dark at once";
    EXPECT_TRUE(person.photograph(shot(qPrintable(name("01-settings-dark")))));

    ASSERT_TRUE(person.press(QStringLiteral("calmSwitch")));
    ASSERT_TRUE(person.press(QStringLiteral("accentChoice_2")));
    const QColor calmSand = windowColour(*window);
    EXPECT_LT(calmSand.lightness(), 128);
    EXPECT_TRUE(person.photograph(shot(qPrintable(name("02-settings-calm-sand-dark")))));
    ASSERT_TRUE(person.press(QStringLiteral("modeChoice_1")));
    ASSERT_TRUE(person.press(QStringLiteral("textSizeChoice_2")));
    EXPECT_TRUE(person.photograph(shot(qPrintable(name("03-settings-calm-sand-light-largest")))));
    ASSERT_TRUE(person.press(QStringLiteral("nav_home")));
    ASSERT_NE(person.await(QStringLiteral("mainButton")), nullptr);
    EXPECT_GE(windowColour(*window).lightness(), 128);
    EXPECT_TRUE(person.photograph(shot(qPrintable(name("04-home-calm-sand-light-largest")))));
    ASSERT_TRUE(person.press(QStringLiteral("nav_account")));
    ASSERT_NE(person.await(QStringLiteral("accountSignedOutCard")), nullptr);
    EXPECT_TRUE(person.photograph(shot(qPrintable(name("05-account-calm-sand-light-largest")))));
  }

  // The next start: the same choices, before anything is touched.
  shell::Program program(host_, setup());
  QQuickWindow* window = program.window();
  ASSERT_NE(window, nullptr);
  Person person(*window);
  ASSERT_NE(arriveHome(person), nullptr);
  ASSERT_TRUE(person.press(QStringLiteral("nav_settings")));
  ASSERT_NE(person.await(QStringLiteral("modeChoice_1")), nullptr);
  // Read, not pressed: with the largest text the lower cards are below the window's edge.
  for (const char* chosen : {"modeChoice_1", "textSizeChoice_2", "calmSwitch", "accentChoice_2"}) {
    const QQuickItem* item = visibleItem(window->contentItem(), QLatin1String(chosen));
    EXPECT_TRUE(item != nullptr && item->property("checked").toBool()) << chosen;
  }
  ASSERT_TRUE(person.press(QStringLiteral("modeChoice_0")));
  EXPECT_GE(windowColour(*window).lightness(), 128) << "back to the light desktop";
}

// Texts of one language only: none has a letter of the other script, but
// for names that are the same in both (the product, a language's own name,
// the demo servers, an e-mail address).
std::vector<QString> mixedTexts(const QStringList& texts, bool russian) {
  static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
  static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
  static const QRegularExpression names(QStringLiteral("\\b[Oo]rvantis\\b|^English$|^Русский$|^Demo\\b.*"));
  std::vector<QString> mixed;
  for (const QString& text : texts) {
    if (QString(text).remove(names).contains(russian ? latin : cyrillic)) mixed.push_back(text);
  }
  return mixed;
}

class LanguageUiTest : public ProgramUiTest {};

TEST_F(LanguageUiTest, ChoosingRussianRewordsEveryScreenAtOnceAndEnglishBringsItBack) {
  shell::Program program(host_, setupFor(false));
  QQuickWindow* window = program.window();
  ASSERT_NE(window, nullptr);
  Person person(*window);
  ASSERT_NE(arriveHome(person), nullptr);
  ASSERT_TRUE(person.press(QStringLiteral("nav_settings")));
  ASSERT_TRUE(person.press(QStringLiteral("languageChoice_1")));

  struct Screen {
    const char* destination;
    const char* shown;
  };
  const Screen screens[] = {
      {"nav_settings", "settingsScreen"}, {"nav_home", "mainButton"}, {"nav_account", "accountSignedOutCard"}};
  for (const bool russian : {true, false}) {
    SCOPED_TRACE(russian ? "Russian" : "English");
    ASSERT_TRUE(person.seesText(QStringLiteral("settingsHeader"), russian ? "Настройки" : "Settings", 5));
    for (const Screen& screen : screens) {
      ASSERT_TRUE(person.press(QLatin1String(screen.destination)));
      ASSERT_NE(person.await(QLatin1String(screen.shown)), nullptr);
      // The service's notice is the service's own words, in the language it wrote them in.
      const QStringList texts = visibleTexts(window->contentItem(), QStringLiteral("messageBanner"));
      EXPECT_GT(texts.size(), 3);
      for (const QString& mixed : mixedTexts(texts, russian))
        ADD_FAILURE() << screen.shown << ": " << mixed.toStdString();
    }
    EXPECT_EQ(person.text(QStringLiteral("nav_home")), russian ? QStringLiteral("Связь") : QStringLiteral("Connect"));
    ASSERT_TRUE(person.press(QStringLiteral("nav_settings")));
    ASSERT_TRUE(person.press(QStringLiteral("languageChoice_2")));
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, AppearanceUiTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& russian) {
                           return russian.param ? "russian" : "english";
                         });

}  // namespace
}  // namespace orvantis::testing
