// The stored settings: their form in the preferences, values of the wrong
// form, the exception limit and a refused write.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "app/core/adblock/adblock_errors.h"
#include "app/core/adblock/adblock_settings.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/preferences_store.h"
#include "tests/app/core/adblock/diagnostic_records.h"

namespace orvantis::adblock {
namespace {

// Saves settings under this one preference key, loads them back, and also puts raw JSON there to
// see how load treats it. Most tests share a fixture path in a temporary folder and open their own
// PreferencesStore on it. Missing settings mean the defaults, while malformed ones throw
// AdBlockUnavailable and leave a diagnostic record. Bad input to save throws AdBlockFormatError
// instead, so the two kinds of failure stay apart.
const QString kKey = QString::fromLatin1(kAdBlockPreferenceKey);

class AdBlockSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }
  // Writes the preferences file as another run of the program would.
  void WriteFile(const QJsonValue& value) {
    // Replaces the whole file without going through a store, so a store that is already open gets
    // no notice of the change.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{kKey, value}}).toJson());
  }
  QTemporaryDir folder;
  // Built from folder, which must therefore be declared first.
  QString path = folder.filePath(QStringLiteral("preferences.json"));
};

TEST_F(AdBlockSettingsTest, NothingStoredGivesTheDefaults) {
  PreferencesStore store(path);
  EXPECT_EQ(AdBlockSettings::load(store), AdBlockSettings{});
  EXPECT_FALSE(AdBlockSettings{}.enabled);
  // With nothing stored the answer is off, in line with the default just checked.
  EXPECT_TRUE(AdBlockSettings::storedAsOff(store));
}

TEST_F(AdBlockSettingsTest, SavesSortedJsonAndLoadReadsTheFileAgain) {
  PreferencesStore store(path);
  // Given in reverse order on purpose: the stored array below must come out sorted.
  const AdBlockSettings settings{.enabled = true, .exceptions = {"b.example", "a.example"}};
  settings.save(store);
  EXPECT_EQ(store.getValue(kKey),
            QJsonValue(QJsonObject{{"enabled", true}, {"exceptions", QJsonArray{"a.example", "b.example"}}}));
  EXPECT_EQ(AdBlockSettings::load(store), settings);

  // Another writer changed the file: load sees it.
  WriteFile(QJsonObject{{"enabled", false}, {"exceptions", QJsonArray{"C.Example."}}});
  // Names are normalized on loading too, so "C.Example." from the file becomes "c.example".
  EXPECT_EQ(AdBlockSettings::load(store), (AdBlockSettings{.enabled = false, .exceptions = {"c.example"}}));
}

TEST_F(AdBlockSettingsTest, AStoredValueOfTheWrongFormIsRecordedAndUnavailable) {
  QJsonArray tooMany;
  // The bound is inclusive, which makes 201 names, one more than may be stored.
  for (int i = 0; i <= 200; ++i) tooMany.push_back(QStringLiteral("n%1.example").arg(i));
  const struct {
    const char* what;
    QJsonValue value;
    bool off;  // whether it still says ad blocking is off
  } rows[] = {
      {"text", QStringLiteral("on"), false},
      {"no exceptions", QJsonObject{{"enabled", true}}, false},
      {"enabled as a number", QJsonObject{{"enabled", 1}, {"exceptions", QJsonArray{}}}, false},
      {"an exception not a text", QJsonObject{{"enabled", true}, {"exceptions", QJsonArray{7}}}, false},
      {"an invalid exception", QJsonObject{{"enabled", true}, {"exceptions", QJsonArray{"bad_name.example"}}}, false},
      {"off, with an invalid exception", QJsonObject{{"enabled", false}, {"exceptions", QJsonArray{"x"}}}, true},
      {"201 exceptions", QJsonObject{{"enabled", true}, {"exceptions", tooMany}}, false},
  };
  // Identical records within seconds collapse into one: looked for once.
  const qint64 before = Diagnostics::current().revision();
  for (const auto& row : rows) {
    WriteFile(row.value);
    // A new store for each row, so nothing held from the row before can answer.
    PreferencesStore store(path);
    EXPECT_THROW(AdBlockSettings::load(store), AdBlockUnavailable) << row.what;
    // storedAsOff answers even where load throws: a readable false for enabled is enough, and a
    // bad exception beside it does not matter. Any other malformed value counts as not off.
    EXPECT_EQ(AdBlockSettings::storedAsOff(store), row.off) << row.what;
  }
  EXPECT_TRUE(testing::HasRecord(before, "storage", "failed", "read"));
}

TEST_F(AdBlockSettingsTest, The201stExceptionIsTooMany) {
  PreferencesStore store(path);
  AdBlockSettings settings;
  for (int i = 0; i < 200; ++i) settings.exceptions.insert("n" + std::to_string(i) + ".example");
  // Exactly 200 exceptions are accepted; the save further down has 201.
  settings.save(store);
  settings.exceptions.insert("one-more.example");
  try {
    settings.save(store);
    FAIL() << "saved";
  } catch (const AdBlockFormatError& error) {
    EXPECT_STREQ(error.what(), "Too many AdBlock exceptions");
  }
  // The refused save left the earlier 200 in the store, with no cut-down or partly written list.
  EXPECT_EQ(AdBlockSettings::load(store).exceptions.size(), 200u);
}

TEST_F(AdBlockSettingsTest, ARefusedWriteIsRecordedUnavailableAndForgotten) {
  // No one, root included, can create a file there.
  PreferencesStore store(QStringLiteral("/proc/self/orvantis-preferences.json"));
  const qint64 before = Diagnostics::current().revision();
  try {
    // The settings are valid, so only the write can fail.
    AdBlockSettings{.enabled = true}.save(store);
    FAIL() << "saved";
  } catch (const AdBlockUnavailable& error) {
    EXPECT_STREQ(error.what(), "AdBlock settings or bundled filter unavailable");
  }
  EXPECT_TRUE(testing::HasRecord(before, "storage", "failed", "write"));
  // The store holds what the file holds, not the refused value.
  EXPECT_EQ(store.getValue(kKey), std::nullopt);
  // With the refused value forgotten, load finds nothing stored and gives the defaults, so ad
  // blocking does not seem to be on.
  EXPECT_EQ(AdBlockSettings::load(store), AdBlockSettings{});
}

}  // namespace
}  // namespace orvantis::adblock
