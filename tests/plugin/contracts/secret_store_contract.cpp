/*
 * Writes, reads, replaces and deletes secrets, once through the system functions and once through
 * the integration object. The tests share the keys "token" and "other", so they rely on the
 * fixture's clean-up before and after each of them.
 */
#include "tests/plugin/contracts/secret_store_contract.h"

#include <memory>
#include <string>

#include "plugin/platform/secret_store.h"
#include "plugin/system/native_system_integration.h"

namespace orvantis::testing {
namespace {

TEST_P(SecretStoreContract, ValuesComeBackExactly) {
  const std::string values[] = {"eyJhbGciOi.token-123", "пароль ✓", "", "line\nbreak\ttab \"quoted\"",
                                std::string(65536, 'x')};
  // All values go to one key, so every pass after the first also replaces a value of another
  // length.
  for (const std::string& value : values) {
    ASSERT_TRUE(system::WriteSecret("token", value)) << value.substr(0, 40);
    const SecretReadResult read = system::ReadSecret("token");
    EXPECT_EQ(read.status, SecretReadStatus::kFound);
    EXPECT_EQ(read.value, value);
  }
}

TEST_P(SecretStoreContract, OverwriteReplacesAndDeleteRemovesOnlyItsKey) {
  const std::shared_ptr<SystemIntegration> integration = MakeNativeSystemIntegration();
  // Holds because SetUp has removed the key.
  EXPECT_EQ(integration->SecretRead("token").status, SecretReadStatus::kAbsent);

  ASSERT_TRUE(integration->SecretWrite("token", "first"));
  ASSERT_TRUE(integration->SecretWrite("other", "kept"));
  ASSERT_TRUE(integration->SecretWrite("token", "second"));
  EXPECT_EQ(integration->SecretRead("token").value, "second");

  EXPECT_TRUE(integration->SecretDelete("token"));
  const SecretReadResult gone = integration->SecretRead("token");
  EXPECT_EQ(gone.status, SecretReadStatus::kAbsent);
  EXPECT_EQ(gone.value, "");
  // Deleting is repeatable: a key already gone counts as success.
  EXPECT_TRUE(integration->SecretDelete("token")) << "deleting a missing secret";
  // Shows that neither the overwrite nor the two deletes touched the neighbouring key.
  EXPECT_EQ(integration->SecretRead("other").value, "kept");
}

}  // namespace
}  // namespace orvantis::testing
