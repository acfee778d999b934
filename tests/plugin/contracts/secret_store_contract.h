#pragma once
// What the secret store promises on every system, as one suite each system's
// test program instantiates with the way it reaches a store of its own:
//   INSTANTIATE_TEST_SUITE_P(Windows, SecretStoreContract, ::testing::Values(&kRegistryStore));

#include <gtest/gtest.h>

namespace orvantis::testing {

struct PrivateSecretStore {
  // Asserts (gtest) that the test runs against a store of its own, never the user's.
  void (*checkPrivate)();
  // Removes what the suite's keys ("token", "other") left.
  void (*cleanUp)();
};

class SecretStoreContract : public ::testing::TestWithParam<const PrivateSecretStore*> {
 protected:
  void SetUp() override {
    GetParam()->checkPrivate();
    if (HasFatalFailure()) return;  // never clean up a store that is not the test's own
    GetParam()->cleanUp();
  }
  void TearDown() override { GetParam()->cleanUp(); }
};

}  // namespace orvantis::testing
