// The look a person chose survives a restart, unknown stored values fall
// back to the defaults, and every palette keeps its texts readable.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/core/appearance/appearance_controller.h"
#include "app/core/appearance/palette.h"
#include "app/core/foundation/preferences_store.h"

namespace orvantis::appearance {
namespace {

TEST(AppearanceChoicesTest, OnlyTheStoredNamesAreRead) {
  EXPECT_EQ(colourModeNamed("svetlaya"), ColourMode::light);
  EXPECT_EQ(colourModeNamed("tyomnaya"), ColourMode::dark);
  for (const char* other : {"dark", "light", "", "Tyomnaya"}) EXPECT_FALSE(colourModeNamed(other)) << other;
  EXPECT_EQ(textSizeNamed("larger"), TextSize::larger);
  EXPECT_EQ(textSizeNamed("largest"), TextSize::largest);
  EXPECT_EQ(textSizeNamed("huge"), TextSize::system);
  EXPECT_EQ(accentNamed("rose"), Accent::rose);
  EXPECT_EQ(accentNamed("teal"), Accent::olive);
  for (const Accent accent : {Accent::olive, Accent::slate, Accent::sand, Accent::rose}) {
    EXPECT_EQ(accentNamed(nameOf(accent)), accent);
  }
  EXPECT_DOUBLE_EQ(factorOf(TextSize::largest), 1.25);
}

class AppearanceControllerTest : public ::testing::Test {
 protected:
  QString file() const { return folder_.filePath(QStringLiteral("preferences.json")); }
  QTemporaryDir folder_;
};

TEST_F(AppearanceControllerTest, ChoicesAreStoredAndReadBackAtTheNextStart) {
  {
    PreferencesStore preferences(file());
    AppearanceController appearance(preferences);
    EXPECT_FALSE(appearance.mode());
    EXPECT_EQ(appearance.interface(), InterfacePreferences{});
    appearance.setMode(ColourMode::dark);
    appearance.setTextSize(TextSize::largest);
    appearance.setCalmMode(true);
    appearance.setAccent(Accent::sand);
  }
  PreferencesStore preferences(file());
  EXPECT_EQ(preferences.getString(QLatin1String(kThemeKey)), QStringLiteral("tyomnaya"));
  AppearanceController appearance(preferences);
  EXPECT_EQ(appearance.mode(), ColourMode::dark);
  EXPECT_EQ(appearance.interface(),
            (InterfacePreferences{.textSize = TextSize::largest, .calmMode = true, .accent = Accent::sand}));

  appearance.setMode(std::nullopt);
  EXPECT_FALSE(preferences.getString(QLatin1String(kThemeKey))) << "following the system removes the key";
}

TEST_F(AppearanceControllerTest, ValuesOfAnotherShapeLeaveTheDefaults) {
  {
    PreferencesStore preferences(file());
    preferences.setString(QLatin1String(kThemeKey), QStringLiteral("dark"));
    preferences.setString(QLatin1String(kCalmModeKey), QStringLiteral("true"));
    preferences.setString(QLatin1String(kTextSizeKey), QStringLiteral("tiny"));
  }
  PreferencesStore preferences(file());
  AppearanceController appearance(preferences);
  EXPECT_FALSE(appearance.mode());
  EXPECT_EQ(appearance.interface(), InterfacePreferences{});
}

TEST(PaletteTest, EveryPaletteKeepsItsTextsReadable) {
  std::vector<std::pair<std::string, Palette>> palettes;
  for (const bool dark : {false, true}) {
    palettes.emplace_back(dark ? "house dark" : "house light", housePalette(dark));
    for (const Accent accent : {Accent::olive, Accent::slate, Accent::sand, Accent::rose}) {
      palettes.emplace_back((dark ? "dark " : "light ") + nameOf(accent).toStdString(), minimalPalette(dark, accent));
    }
  }
  for (const auto& [name, palette] : palettes) {
    SCOPED_TRACE(name);
    for (const QColor& ground : {palette.background, palette.raised}) {
      EXPECT_GE(contrastRatio(palette.text, ground), 7.0);
      EXPECT_GE(contrastRatio(palette.textSoft, ground), 4.5);
      EXPECT_GE(contrastRatio(palette.textFaint, ground), 3.0);
      EXPECT_GE(contrastRatio(palette.danger, ground), 4.5);
    }
    EXPECT_GE(contrastRatio(palette.onAccent, palette.accent), 4.5);
    EXPECT_GE(contrastRatio(palette.text, palette.accentSoft), 4.5);
    EXPECT_EQ(palette.background.lightness() < 128, palette.dark) << "a dark palette has a dark page";
  }
}

TEST(PaletteTest, ContrastRatiosAreTheStandardOnes) {
  EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(QColor(0x777777), Qt::white), 4.48, 0.01);
  EXPECT_DOUBLE_EQ(contrastRatio(QColor(0x336699), QColor(0x336699)), 1.0);
}

}  // namespace
}  // namespace orvantis::appearance
