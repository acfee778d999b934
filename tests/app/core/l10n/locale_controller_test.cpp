// The interface language: a stored choice wins over the system's, only the
// two supported languages are stored, and "match system" removes the choice.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/core/foundation/preferences_store.h"
#include "app/core/l10n/locale_controller.h"

namespace orvantis::l10n {
namespace {

TEST(NormalisedLanguageTest, CodesLoseRegionAndCaseAndWithdrawnCodesTheirOldName) {
  const std::pair<const char*, const char*> cases[] = {{"ru", "ru"},    {"RU", "ru"},   {"ru_RU", "ru"},
                                                       {"en-GB", "en"}, {" en ", "en"}, {"iw", "he"},
                                                       {"in", "id"},    {"mo", "ro"},   {"", ""}};
  for (const auto& [code, language] : cases) EXPECT_EQ(normalisedLanguage(code), language) << code;
}

class LocaleControllerTest : public ::testing::Test {
 protected:
  QString file() const { return folder_.filePath(QStringLiteral("preferences.json")); }
  QTemporaryDir folder_;
};

TEST_F(LocaleControllerTest, AStoredChoiceWinsOverTheSystemAndOthersFollowIt) {
  struct Case {
    std::optional<const char*> stored;
    Language system;
    Language shown;
  };
  constexpr Language ru = Language::russian;
  constexpr Language en = Language::english;
  const Case cases[] = {{{}, ru, ru}, {{}, en, en}, {"ru", en, ru}, {"en", ru, en}, {"iw", ru, ru}, {"ru_RU", en, ru}};
  for (const Case& c : cases) {
    QFile::remove(file());
    PreferencesStore preferences(file());
    if (c.stored) preferences.setString(QLatin1String(kLocaleKey), QString::fromLatin1(*c.stored));
    const LocaleController locale(preferences, c.system);
    EXPECT_EQ(locale.language(), c.shown) << c.stored.value_or("none") << " / system ru " << (c.system == ru);
  }
}

TEST_F(LocaleControllerTest, ChoosingStoresTheCodeAndMatchSystemRemovesIt) {
  PreferencesStore preferences(file());
  LocaleController locale(preferences, Language::english);
  QSignalSpy changes(&locale, &LocaleController::changed);
  locale.choose(QStringLiteral("ru-RU"));
  EXPECT_EQ(locale.language(), Language::russian);
  EXPECT_EQ(preferences.getString(QLatin1String(kLocaleKey)), QStringLiteral("ru"));
  locale.choose(std::nullopt);
  EXPECT_EQ(locale.language(), Language::english);
  EXPECT_FALSE(preferences.getString(QLatin1String(kLocaleKey)));
  locale.choose(QStringLiteral("de"));
  EXPECT_FALSE(preferences.getString(QLatin1String(kLocaleKey))) << "an unsupported language is not stored";
  EXPECT_EQ(changes.count(), 2);
}

}  // namespace
}  // namespace orvantis::l10n
