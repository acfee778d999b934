#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plugin/system/native_system_integration.h"
#include "plugin/platform/secret_store.h"

// These run in the private keyring that with_secret_service.sh starts.

namespace orvantis {
namespace {

class SecretStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("ORVANTIS_PRIVATE_SECRET_SERVICE"), nullptr)
        << "run through with_secret_service.sh, never against the user's keyring";
  }
  void TearDown() override {
    for (const char* key : {"token", "other"}) system::DeleteSecret(key);
  }
};

TEST_F(SecretStoreTest, ValuesComeBackExactly) {
  const std::string values[] = {"eyJhbGciOi.token-123", "пароль ✓", "", "line\nbreak\ttab \"quoted\"",
                                std::string(65536, 'x')};
  for (const std::string& value : values) {
    ASSERT_TRUE(system::WriteSecret("token", value)) << value.substr(0, 40);
    const SecretReadResult read = system::ReadSecret("token");
    EXPECT_EQ(read.status, SecretReadStatus::kFound);
    EXPECT_EQ(read.value, value);
  }
}

TEST_F(SecretStoreTest, OverwriteReplacesAndDeleteRemovesOnlyItsKey) {
  const std::shared_ptr<SystemIntegration> integration = MakeNativeSystemIntegration();
  EXPECT_EQ(integration->SecretRead("token").status, SecretReadStatus::kAbsent);

  ASSERT_TRUE(integration->SecretWrite("token", "first"));
  ASSERT_TRUE(integration->SecretWrite("other", "kept"));
  ASSERT_TRUE(integration->SecretWrite("token", "second"));
  EXPECT_EQ(integration->SecretRead("token").value, "second");

  EXPECT_TRUE(integration->SecretDelete("token"));
  const SecretReadResult gone = integration->SecretRead("token");
  EXPECT_EQ(gone.status, SecretReadStatus::kAbsent);
  EXPECT_EQ(gone.value, "");
  EXPECT_TRUE(integration->SecretDelete("token")) << "deleting a missing secret";
  EXPECT_EQ(integration->SecretRead("other").value, "kept");
}

// What other Secret Service clients (Seahorse, secret-tool) see.
TEST_F(SecretStoreTest, StoredInTheDefaultCollectionWithOurSchemaAndLabel) {
  ASSERT_TRUE(system::WriteSecret("token", "value"));

  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  ASSERT_NE(service, nullptr) << (error != nullptr ? error->message : "");
  SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_LOAD_ITEMS, nullptr, &error);
  g_object_unref(service);
  ASSERT_NE(collection, nullptr) << (error != nullptr ? error->message : "");
  std::vector<std::string> labels;
  GList* items = secret_collection_get_items(collection);
  for (GList* item = items; item != nullptr; item = item->next) {
    GHashTable* attributes = secret_item_get_attributes(SECRET_ITEM(item->data));
    const auto* schema = static_cast<const char*>(g_hash_table_lookup(attributes, "xdg:schema"));
    const auto* key = static_cast<const char*>(g_hash_table_lookup(attributes, "key"));
    if (schema != nullptr && std::string(schema) == "org.orvantis.Secret" && key != nullptr &&
        std::string(key) == "token") {
      gchar* label = secret_item_get_label(SECRET_ITEM(item->data));
      labels.emplace_back(label);
      g_free(label);
    }
    g_hash_table_unref(attributes);
  }
  g_list_free_full(items, g_object_unref);
  g_object_unref(collection);
  EXPECT_EQ(labels, std::vector<std::string>{"Orvantis: token"});
}

TEST_F(SecretStoreTest, TextTheServiceCannotCarryIsRefused) {
  const std::string badKeys[] = {"", std::string("to\0ken", 6), "\xff\xfe"};
  for (const std::string& key : badKeys) {
    EXPECT_FALSE(system::WriteSecret(key, "value"));
    EXPECT_EQ(system::ReadSecret(key).status, SecretReadStatus::kFailed);
    EXPECT_FALSE(system::DeleteSecret(key));
  }
  const std::string badValues[] = {std::string("va\0lue", 6), "\xc3\x28"};
  for (const std::string& value : badValues) {
    EXPECT_FALSE(system::WriteSecret("token", value));
  }
  EXPECT_EQ(system::ReadSecret("token").status, SecretReadStatus::kAbsent);
}

}  // namespace
}  // namespace orvantis
