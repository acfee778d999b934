// The preferences file on disk: readable by its owner only, whatever mode an
// earlier version left it in, and never overwritten when it cannot be read.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include "app/core/foundation/preferences_store.h"

namespace orvantis {
namespace {

// Checks a key-value store kept in one JSON file, using real files in temporary folders. Each test
// builds stores on a path and looks at the result from outside: the mode bits, the bytes set
// aside, or a second store that changed the file behind the first one's back. A store reads its
// file when it is constructed and writes with each successful change, so the order in which stores
// are built and used decides what they see.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Together with the owner bits this forms the mask for the checks; Qt may also report ReadUser and
// WriteUser, which would break a plain equality.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther;

TEST(PreferencesStoreTest, TheFileIsTheOwnersAlone) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("preferences.json"));
  PreferencesStore first(path);
  ASSERT_TRUE(first.setString(QStringLiteral("orvantis.windows.mode"), QStringLiteral("proxy")));
  EXPECT_EQ(QFile::permissions(path) & (kOwnerOnly | kOthers), kOwnerOnly);

  // A file an earlier version wrote for everyone to read is narrowed at the next write.
  ASSERT_TRUE(QFile::setPermissions(path, kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
  PreferencesStore second(path);
  EXPECT_EQ(second.getString(QStringLiteral("orvantis.windows.mode")), QStringLiteral("proxy"));
  ASSERT_TRUE(second.setBool(QStringLiteral("orvantis.autoconnect"), true));
  EXPECT_EQ(QFile::permissions(path) & (kOwnerOnly | kOthers), kOwnerOnly);
}

TEST(PreferencesStoreTest, AnUnreadableFileIsKeptAsideNotOverwritten) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("preferences.json"));
  QFile broken(path);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("{ not json");
  broken.close();

  // Construction alone must move the broken file aside, since the path is asked for before any
  // write.
  PreferencesStore store(path);
  ASSERT_FALSE(store.keptAsidePath().isEmpty());
  ASSERT_TRUE(store.setBool(QStringLiteral("orvantis.autoconnect"), true));
  QFile aside(store.keptAsidePath());
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  EXPECT_EQ(aside.readAll(), QByteArray("{ not json"));
}

TEST(PreferencesStoreTest, ReloadTakesWhatTheFileHoldsAndSaysWhichKeysChanged) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("preferences.json"));
  PreferencesStore reader(path);
  ASSERT_TRUE(reader.setString(QStringLiteral("kept"), QStringLiteral("same")));
  ASSERT_TRUE(reader.setBool(QStringLiteral("dropped"), true));
  // Built after both writes, so it loads both keys; the reader is not told of what it then
  // changes.
  PreferencesStore writer(path);
  ASSERT_TRUE(writer.remove(QStringLiteral("dropped")));
  ASSERT_TRUE(writer.setValue(QStringLiteral("added"), QJsonObject{{QStringLiteral("on"), true}}));

  QStringList changed;
  // With no context object the lambda runs directly inside reload(), so the list is complete when
  // that returns.
  QObject::connect(&reader, &PreferencesStore::changed, [&](const QString& key) { changed.push_back(key); });
  reader.reload();
  // Sorting keeps the test independent of the order of the signals.
  changed.sort();
  EXPECT_EQ(changed, (QStringList{QStringLiteral("added"), QStringLiteral("dropped")}));
  EXPECT_EQ(reader.getValue(QStringLiteral("dropped")), std::nullopt);
  EXPECT_EQ(reader.getValue(QStringLiteral("added")), QJsonValue(QJsonObject{{QStringLiteral("on"), true}}));
  EXPECT_EQ(reader.getString(QStringLiteral("kept")), QStringLiteral("same"));
}

}  // namespace
}  // namespace orvantis
