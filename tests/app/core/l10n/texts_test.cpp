// The text table: every text in both languages, and counts in the form each
// language asks for, across the boundaries of the Russian rules.

#include <gtest/gtest.h>

#include <QMetaEnum>
#include <QRegularExpression>
#include <QSet>

#include "app/core/l10n/texts.h"

namespace orvantis::l10n {
namespace {

const L& english = L::of(Language::english);
const L& russian = L::of(Language::russian);

TEST(TextsTest, EveryTextIsWrittenInBothLanguages) {
  // Names read the same in both languages.
  const QSet<QString> sameInBoth{"adBlockTitle", "emailField", "emailSample", "languageEnglish", "languageRussian"};
  const QRegularExpression placeholder(QStringLiteral("%\\d"));
  const QMetaEnum keys = QMetaEnum::fromType<Text>();
  ASSERT_GT(keys.keyCount(), 0);
  for (int i = 0; i < keys.keyCount(); ++i) {
    const auto key = static_cast<Text>(keys.value(i));
    const QString name = QString::fromLatin1(keys.key(i));
    const QString en = english.text(key);
    const QString ru = russian.text(key);
    EXPECT_FALSE(en.trimmed().isEmpty()) << name.toStdString();
    EXPECT_FALSE(ru.trimmed().isEmpty()) << name.toStdString();
    if (!sameInBoth.contains(name)) {
      EXPECT_NE(en, ru) << name.toStdString() << " is not translated";
    }
    EXPECT_EQ(en.count(placeholder), ru.count(placeholder)) << name.toStdString() << " fills in other values";
  }
}

TEST(TextsTest, CountsTakeTheFormTheirLanguageAsksFor) {
  struct Case {
    std::int64_t count;
    const char* english;
    const char* russian;
  };
  const Case entries[] = {
      {0, "0 entries", "0 входов"},       {1, "1 entry", "1 вход"},           {2, "2 entries", "2 входа"},
      {4, "4 entries", "4 входа"},        {5, "5 entries", "5 входов"},       {11, "11 entries", "11 входов"},
      {12, "12 entries", "12 входов"},    {14, "14 entries", "14 входов"},    {21, "21 entries", "21 вход"},
      {22, "22 entries", "22 входа"},     {25, "25 entries", "25 входов"},    {101, "101 entries", "101 вход"},
      {111, "111 entries", "111 входов"}, {112, "112 entries", "112 входов"}, {1001, "1001 entries", "1001 вход"},
  };
  for (const Case& c : entries) {
    EXPECT_EQ(english.counted(Counted::entries, c.count), QString::fromUtf8(c.english)) << c.count;
    EXPECT_EQ(russian.counted(Counted::entries, c.count), QString::fromUtf8(c.russian)) << c.count;
  }
  // After "до" the Russian noun is genitive: singular for 1, 21, …, plural otherwise.
  const Case devices[] = {{1, "up to 1 device", "до 1 устройства"},
                          {3, "up to 3 devices", "до 3 устройств"},
                          {5, "up to 5 devices", "до 5 устройств"},
                          {21, "up to 21 devices", "до 21 устройства"}};
  for (const Case& c : devices) {
    EXPECT_EQ(english.counted(Counted::devicesUpTo, c.count), QString::fromUtf8(c.english)) << c.count;
    EXPECT_EQ(russian.counted(Counted::devicesUpTo, c.count), QString::fromUtf8(c.russian)) << c.count;
  }
}

}  // namespace
}  // namespace orvantis::l10n
