// The real plugin when no Secret Service can be reached (a program of its
// own: GLib keeps the first session bus it finds). Every protected operation
// fails; the secret layer says the store is missing (so nothing stored can
// be lost), holds new values for the run and writes nothing in the clear.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>

#include "app/core/foundation/preferences_store.h"
#include "app/core/secrets/secrets.h"
#include "app/core/secrets/state_error.h"
#include "tests/app/core/secrets/caught.h"
#include "tests/app/core/secrets/plugin_secrets.h"

namespace orvantis::secrets {
namespace {

using ::testing::IsEmpty;
using orvantis::testing::errorOf;

class NoSecretServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { orvantis::testing::leaveEverySessionBus(); }
  void SetUp() override { ASSERT_TRUE(plugin.loaded()); }

  orvantis::testing::PluginSecrets plugin;
  StorageHealth health;
  SecretContext context{plugin.store(), health};
  QString folder = orvantis::testing::freshFolder(QStringLiteral("no-service"));
  PreferencesStore preferences{folder + QStringLiteral("/preferences.json")};
  const QString key = QStringLiteral("orvantis.secure.subscription");
  const QString legacy = QStringLiteral("orvantis.subscription.raw");
};

TEST_F(NoSecretServiceTest, AMissingStoreIsReportedAsSuchAndReadsAsEmpty) {
  EXPECT_EQ(errorOf<StateError>(plugin.store().read(key)), "secure_store_unavailable");
  EXPECT_EQ(errorOf<StateError>(plugin.store().write(key, QStringLiteral("v"))), "защищённая запись отклонена");
  EXPECT_EQ(errorOf<StateError>(plugin.store().erase(key)), "secure_delete_failed");
  EXPECT_EQ(QCoro::waitFor(readSecret(context, key, preferences, legacy)), std::nullopt)
      << "nothing can be stored where there is no store";
  EXPECT_TRUE(health.unavailable());
  EXPECT_TRUE(health.degraded());
}

TEST_F(NoSecretServiceTest, LegacyValueKeepsWorkingAndStaysWhereItWas) {
  preferences.setString(legacy, QStringLiteral("vless://kept"));
  EXPECT_EQ(QCoro::waitFor(readSecret(context, key, preferences, legacy)), QStringLiteral("vless://kept"));
  EXPECT_EQ(preferences.getString(legacy), QStringLiteral("vless://kept"));
  EXPECT_TRUE(health.failingKeys().contains(key));
}

TEST_F(NoSecretServiceTest, NewValueIsHeldInMemoryOnly) {
  const QString value = orvantis::testing::uniqueSecret("vless://new");
  EXPECT_FALSE(QCoro::waitFor(storeSecret(context, key, preferences, legacy, value)));
  EXPECT_EQ(QCoro::waitFor(readSecret(context, key, preferences, legacy)), value);
  EXPECT_TRUE(QCoro::waitFor(forgetSecret(context, key, preferences, legacy))) << "forgetting is all there is to do";
  EXPECT_EQ(QCoro::waitFor(readSecret(context, key, preferences, legacy)), std::nullopt);
  EXPECT_TRUE(health.degraded());
  EXPECT_THAT(orvantis::testing::filesContaining(orvantis::testing::testHome(), {value}), IsEmpty());
}

}  // namespace
}  // namespace orvantis::secrets
