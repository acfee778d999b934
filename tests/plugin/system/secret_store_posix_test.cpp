/*
 * Runs the shared secret store contract against the Secret Service, then checks what is particular
 * to it: how a secret looks to other clients and which texts are refused. The contract suite and
 * the fixture use the same two functions, one to check for the private keyring and one to delete
 * the test keys. The look from outside goes through libsecret directly, so it does not depend on
 * the store's own reading code.
 */
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plugin/platform/secret_store.h"
#include "tests/plugin/contracts/secret_store_contract.h"

// These run in the private keyring that with_secret_service.sh starts: the
// store's shared contract, and what only the Secret Service has (its schema,
// the texts it cannot carry).

namespace orvantis {
namespace {

// ASSERT_NE returns from the function it stands in, which must therefore return void. Called from
// SetUp, its failure makes GoogleTest skip the test body.
void CheckPrivateKeyring() {
  ASSERT_NE(std::getenv("ORVANTIS_PRIVATE_SECRET_SERVICE"), nullptr)
      << "run through with_secret_service.sh, never against the user's keyring";
}

// The results are ignored because a test may have left either key unset. A test that stores under
// another key must add it here, or its secret stays for the tests after it.
void DeleteTestSecrets() {
  for (const char* key : {"token", "other"}) system::DeleteSecret(key);
}

using testing::SecretStoreContract;

const testing::PrivateSecretStore kPrivateKeyring{.checkPrivate = CheckPrivateKeyring, .cleanUp = DeleteTestSecrets};

// The parameter is a pointer, so the object has to live as long as the tests run; at namespace
// scope it does.
INSTANTIATE_TEST_SUITE_P(SecretService, SecretStoreContract, ::testing::Values(&kPrivateKeyring));

class SecretStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { CheckPrivateKeyring(); }
  void TearDown() override { DeleteTestSecrets(); }
};

// What other Secret Service clients (Seahorse, secret-tool) see.
TEST_F(SecretStoreTest, StoredInTheDefaultCollectionWithOurSchemaAndLabel) {
  ASSERT_TRUE(system::WriteSecret("token", "value"));

  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  ASSERT_NE(service, nullptr) << (error != nullptr ? error->message : "");
  // Without LOAD_ITEMS the collection object would come without its items, and the list below
  // would be empty.
  SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_LOAD_ITEMS, nullptr, &error);
  // Released before the assertion, which may leave the function.
  g_object_unref(service);
  ASSERT_NE(collection, nullptr) << (error != nullptr ? error->message : "");
  std::vector<std::string> labels;
  GList* items = secret_collection_get_items(collection);
  for (GList* item = items; item != nullptr; item = item->next) {
    // The attribute table, the label and the item list all belong to the caller, hence the
    // matching unref and free calls below.
    GHashTable* attributes = secret_item_get_attributes(SECRET_ITEM(item->data));
    const auto* schema = static_cast<const char*>(g_hash_table_lookup(attributes, "xdg:schema"));
    const auto* key = static_cast<const char*>(g_hash_table_lookup(attributes, "key"));
    // Items of other clients may lack these attributes, and building a std::string from null is
    // undefined, so both pointers are tested first.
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
  // Comparing the whole list also demands exactly one matching item, so a second copy of the
  // secret would fail.
  EXPECT_EQ(labels, std::vector<std::string>{"Orvantis: token"});
}

TEST_F(SecretStoreTest, TextTheServiceCannotCarryIsRefused) {
  // The explicit length 6 keeps the bytes after the NUL, which a plain literal would lose. The
  // byte 0xff cannot occur in UTF-8.
  const std::string badKeys[] = {"", std::string("to\0ken", 6), "\xff\xfe"};
  for (const std::string& key : badKeys) {
    EXPECT_FALSE(system::WriteSecret(key, "value"));
    EXPECT_EQ(system::ReadSecret(key).status, SecretReadStatus::kFailed);
    EXPECT_FALSE(system::DeleteSecret(key));
  }
  // 0xc3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte (0x80 to 0xbf).
  const std::string badValues[] = {std::string("va\0lue", 6), "\xc3\x28"};
  for (const std::string& value : badValues) {
    EXPECT_FALSE(system::WriteSecret("token", value));
  }
  // The key itself is valid, so the answer is absent and not failed: the refused writes stored
  // nothing.
  EXPECT_EQ(system::ReadSecret("token").status, SecretReadStatus::kAbsent);
}

}  // namespace
}  // namespace orvantis
