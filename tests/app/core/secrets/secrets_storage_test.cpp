// The secret functions against the real plugin's protected store (a private
// Secret Service on Linux), and behind switches that make it fail.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

#include "app/core/foundation/preferences_store.h"
#include "app/core/secrets/secrets.h"
#include "app/core/secrets/state_error.h"
#include "app/core/secrets/storage_migration.h"
#include "tests/app/core/secrets/caught.h"
#include "tests/app/core/secrets/plugin_secrets.h"
#include "tests/app/core/secrets/records.h"
#include "tests/app/core/secrets/switchable_store.h"

namespace orvantis::secrets {
namespace {

using orvantis::testing::filesContaining;
using orvantis::testing::uniqueSecret;
using ::testing::IsEmpty;

std::optional<QString> None() { return std::nullopt; }

template <typename T>
std::string FailureOf(QCoro::Task<T> task) {
  return orvantis::testing::errorOf<StateError>(std::move(task));
}

class SecretsStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(orvantis::testing::inPrivateSecretService())
        << "run through with_secret_service.sh, never against the user's keyring";
    ASSERT_TRUE(plugin.loaded());
    folder = orvantis::testing::freshFolder(
        QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    preferences = std::make_unique<PreferencesStore>(folder + QStringLiteral("/preferences.json"));
  }

  void TearDown() override {
    // No value the product was given may be left in the clear anywhere.
    EXPECT_THAT(filesContaining(orvantis::testing::testHome(), given), IsEmpty());
  }

  // A fresh protected key, and a value the product is given to keep.
  QString freshKey() { return uniqueSecret("orvantis.test"); }
  QString secret() {
    given.append(uniqueSecret("secret"));
    return given.back();
  }
  std::optional<QString> stored(const QString& key) { return QCoro::waitFor(plugin.store().read(key)); }
  LegacyDelete legacyRemoval() {
    return [this] { preferences->remove(kLegacy); };
  }

  static inline const QString kLegacy = QStringLiteral("orvantis.test.legacy");

  orvantis::testing::PluginSecrets plugin;
  orvantis::testing::SwitchableStore store{plugin.store()};
  StorageHealth health;
  SecretContext context{store, health};
  QString folder;
  std::unique_ptr<PreferencesStore> preferences;
  QStringList given;
};

TEST_F(SecretsStorageTest, ChannelClientKeepsValuesExactlyAndDeletesThem) {
  const QString key = freshKey();
  PluginProtectedStore& real = plugin.store();
  EXPECT_EQ(stored(key), std::nullopt);
  for (const QString& value : {secret(), QStringLiteral("пароль ✓ ") + secret(),
                               secret() + QStringLiteral("\nline\t\"quoted\""), secret().repeated(2000)}) {
    QCoro::waitFor(real.write(key, value));
    EXPECT_EQ(stored(key), value);
  }
  QCoro::waitFor(real.erase(key));
  EXPECT_EQ(stored(key), std::nullopt);
  QCoro::waitFor(real.erase(key));  // deleting what is gone succeeds
}

TEST_F(SecretsStorageTest, ChannelWithoutAHandlerFailsEveryOperation) {
  host::PluginHost empty;
  PluginProtectedStore unreachable(empty);
  EXPECT_EQ(FailureOf(unreachable.read(QStringLiteral("k"))), "secure_read_failed");
  EXPECT_EQ(FailureOf(unreachable.write(QStringLiteral("k"), QStringLiteral("v"))),
            "защищённая запись отклонена");
  EXPECT_EQ(FailureOf(unreachable.erase(QStringLiteral("k"))), "secure_delete_failed");
}

TEST_F(SecretsStorageTest, VerifiedWriteReplacesTheLegacyPreference) {
  const QString key = freshKey();
  const QString value = secret();
  preferences->setString(kLegacy, QStringLiteral("older plain value"));
  EXPECT_TRUE(QCoro::waitFor(storeSecret(context, key, *preferences, kLegacy, value)));
  EXPECT_EQ(stored(key), value);
  EXPECT_EQ(preferences->getString(kLegacy), std::nullopt);
  EXPECT_EQ(QCoro::waitFor(readSecret(context, key, *preferences, kLegacy)), value);
  EXPECT_FALSE(health.degraded());
}

TEST_F(SecretsStorageTest, ReadsPreferTheProtectedValueAndMigrateTheLegacyOne) {
  const struct {
    const char* name;
    std::optional<QString> protectedValue;
    std::optional<QString> legacy;
    std::optional<QString> expected;
    bool movedNow;
  } cases[] = {
      {"nothing anywhere", None(), None(), None(), false},
      {"legacy only", None(), QStringLiteral("L"), QStringLiteral("L"), true},
      {"empty protected value", QString(), QStringLiteral("L"), QStringLiteral("L"), true},
      {"empty legacy value", None(), QString(), None(), false},
      {"both: protected wins", QStringLiteral("P"), QStringLiteral("L"), QStringLiteral("P"), false},
      {"protected only", QStringLiteral("P"), None(), QStringLiteral("P"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString key = freshKey();
    if (c.protectedValue) QCoro::waitFor(plugin.store().write(key, *c.protectedValue));
    if (c.legacy) preferences->setString(kLegacy, *c.legacy);

    const SecretMigration result = QCoro::waitFor(migrateSecret(
        context, key, [this] { return preferences->getString(kLegacy); }, legacyRemoval()));
    EXPECT_EQ(result.value, c.expected);
    EXPECT_EQ(result.movedNow, c.movedNow);
    EXPECT_FALSE(result.legacyCopyLeft);
    // The legacy copy is gone once a value is safely stored.
    EXPECT_EQ(preferences->getString(kLegacy).has_value(), c.legacy && !c.expected);
    if (c.expected) {
      EXPECT_EQ(stored(key), c.expected);
    }
    EXPECT_FALSE(health.degraded());
    preferences->remove(kLegacy);
  }
  EXPECT_TRUE(orvantis::testing::ringHolds("storage", "succeeded", "migrate"));
}

TEST_F(SecretsStorageTest, MigratedPreferenceLeavesNoPlainCopyInTheFile) {
  const QString key = freshKey();
  const QString legacy = uniqueSecret("legacy");
  preferences->setString(kLegacy, legacy);
  ASSERT_THAT(filesContaining(folder, {legacy}), ::testing::SizeIs(1));
  EXPECT_EQ(QCoro::waitFor(readSecret(context, key, *preferences, kLegacy)), legacy);
  EXPECT_THAT(filesContaining(folder, {legacy}), IsEmpty());
  EXPECT_EQ(stored(key), legacy);
}

TEST_F(SecretsStorageTest, RefusedWriteIsHeldForTheRunNeverWrittenInTheClear) {
  const QString key = freshKey();
  const QString value = secret();
  preferences->setString(kLegacy, QStringLiteral("older plain value"));
  QSignalSpy degraded(&health, &StorageHealth::degradedChanged);

  store.refuseWrites = true;
  EXPECT_FALSE(QCoro::waitFor(storeSecret(context, key, *preferences, kLegacy, value)));
  EXPECT_TRUE(health.degraded());
  EXPECT_TRUE(health.failingKeys().contains(key));
  EXPECT_EQ(preferences->getString(kLegacy), QStringLiteral("older plain value"));
  EXPECT_EQ(stored(key), std::nullopt);
  // Within the run the newest value is the one held.
  EXPECT_EQ(QCoro::waitFor(readSecret(context, key, *preferences, kLegacy)), value);
  EXPECT_THAT(filesContaining(orvantis::testing::testHome(), {value}), IsEmpty());

  // Once the store takes writes again, the held value moves in and wins over the legacy copy.
  store.refuseWrites = false;
  EXPECT_EQ(QCoro::waitFor(readSecret(context, key, *preferences, kLegacy)), value);
  EXPECT_EQ(stored(key), value);
  EXPECT_EQ(preferences->getString(kLegacy), std::nullopt);
  EXPECT_FALSE(health.degraded());
  ASSERT_EQ(degraded.size(), 2);
  EXPECT_EQ(degraded[0][0].toBool(), true);
  EXPECT_EQ(degraded[1][0].toBool(), false);
}

TEST_F(SecretsStorageTest, WriteThatReadsBackDifferentlyIsNotVerified) {
  const QString key = freshKey();
  const QString value = secret();
  store.readsInstead = QStringLiteral("something else");
  EXPECT_FALSE(QCoro::waitFor(writeSecret(context, key, [] {}, value)));
  EXPECT_TRUE(health.failingKeys().contains(key));
  store.readsInstead.reset();
  EXPECT_EQ(QCoro::waitFor(migrateSecret(context, key, None, [] {})).value, value);
  EXPECT_FALSE(health.degraded());
}

TEST_F(SecretsStorageTest, UnreadableStoreFallsBackToTheLegacyValueAndNeverReadsAsAbsent) {
  const QString key = freshKey();
  QCoro::waitFor(plugin.store().write(key, QStringLiteral("protected")));
  store.failReads = true;

  preferences->setString(kLegacy, QStringLiteral("legacy"));
  const SecretMigration withLegacy = QCoro::waitFor(migrateSecret(
      context, key, [this] { return preferences->getString(kLegacy); }, legacyRemoval()));
  EXPECT_EQ(withLegacy.value, QStringLiteral("legacy"));
  EXPECT_TRUE(withLegacy.legacyCopyLeft);
  EXPECT_FALSE(withLegacy.movedNow);
  EXPECT_EQ(preferences->getString(kLegacy), QStringLiteral("legacy"));
  EXPECT_TRUE(health.failingKeys().contains(key));

  preferences->remove(kLegacy);
  EXPECT_EQ(FailureOf(readSecret(context, key, *preferences, kLegacy)), "secret_read_failed");
  EXPECT_TRUE(health.degraded());
}

TEST_F(SecretsStorageTest, LegacyCopyThatCannotBeRemovedIsReported) {
  const QString key = freshKey();
  QCoro::waitFor(plugin.store().write(key, QStringLiteral("protected")));
  const SecretMigration result = QCoro::waitFor(migrateSecret(
      context, key, [] { return std::optional<QString>(QStringLiteral("legacy")); },
      [] { throw StateError("legacy_remove_failed"); }));
  EXPECT_EQ(result.value, QStringLiteral("protected"));
  EXPECT_TRUE(result.legacyCopyLeft);
  EXPECT_TRUE(health.failingKeys().contains(key));
}

TEST_F(SecretsStorageTest, ForgetRemovesBothPlaces) {
  const QString key = freshKey();
  ASSERT_TRUE(QCoro::waitFor(storeSecret(context, key, *preferences, kLegacy, secret())));
  preferences->setString(kLegacy, QStringLiteral("legacy"));
  EXPECT_TRUE(QCoro::waitFor(forgetSecret(context, key, *preferences, kLegacy)));
  EXPECT_EQ(stored(key), std::nullopt);
  EXPECT_EQ(preferences->getString(kLegacy), std::nullopt);
  EXPECT_EQ(QCoro::waitFor(readSecret(context, key, *preferences, kLegacy)), std::nullopt);
}

TEST_F(SecretsStorageTest, ForgetThatCannotDeleteLeavesNothingReadable) {
  const struct {
    const char* name;
    bool refuseWrites;
    std::optional<QString> storedAfter;
  } cases[] = {
      {"overwritten with an empty text", false, QString()},
      {"held empty for the run", true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString key = freshKey();
    const QString value = secret();
    ASSERT_TRUE(QCoro::waitFor(storeSecret(context, key, *preferences, kLegacy, value)));
    store.failDeletes = true;
    store.refuseWrites = c.refuseWrites;

    EXPECT_FALSE(QCoro::waitFor(forgetSecret(context, key, *preferences, kLegacy)));
    EXPECT_TRUE(health.failingKeys().contains(key));
    EXPECT_EQ(stored(key), c.refuseWrites ? std::optional<QString>(value) : c.storedAfter);
    EXPECT_EQ(QCoro::waitFor(readSecret(context, key, *preferences, kLegacy)), std::nullopt);
    store.failDeletes = false;
    store.refuseWrites = false;
    QCoro::waitFor(plugin.store().erase(key));
  }
}

TEST_F(SecretsStorageTest, MigrationRetryIsSharedAndKeepsTheStartupKey) {
  for (const QString& key : {kSubscriptionLinkKey, kSubscriptionKey}) QCoro::waitFor(plugin.store().erase(key));
  const QString link = uniqueSecret("https://example.com/sub");
  preferences->setString(kSubscriptionLinkLegacy, link);
  preferences->setString(kSubscriptionLegacy, QStringLiteral("vless://a\nvless://b"));

  QCoro::Task<> first = retryStorageMigration(context, *preferences);
  QCoro::Task<> second = retryStorageMigration(context, *preferences);
  EXPECT_TRUE(context.migration.running());
  QCoro::waitFor(std::move(first));
  QCoro::waitFor(std::move(second));
  EXPECT_EQ(store.writes, 2);  // one migration: one write per secret
  EXPECT_EQ(stored(kSubscriptionLinkKey), link);
  EXPECT_EQ(stored(kSubscriptionKey), QStringLiteral("vless://a\nvless://b"));
  EXPECT_EQ(preferences->getString(kSubscriptionLinkLegacy), std::nullopt);
  EXPECT_EQ(preferences->getString(kSubscriptionLegacy), std::nullopt);

  // An unreadable store with nothing to fall back on fails the migration.
  for (const QString& key : {kSubscriptionLinkKey, kSubscriptionKey}) QCoro::waitFor(plugin.store().erase(key));
  store.failReads = true;
  QCoro::waitFor(retryStorageMigration(context, *preferences));
  EXPECT_TRUE(health.failingKeys().contains(QStringLiteral("startup")));
  store.failReads = false;
  QCoro::waitFor(retryStorageMigration(context, *preferences));
  EXPECT_FALSE(health.degraded());
}

}  // namespace
}  // namespace orvantis::secrets
