/*
 * Builds one TestInternet for the whole suite and, before each test, records the network state and
 * confirms that the site sees the client's own address.
 */
#include "tests/plugin/tunnel/internet_test.h"

#include "tests/plugin/proxy_mode/proxy_session.h"
#include "tests/plugin/tunnel/network_state.h"

namespace orvantis::testing {

std::unique_ptr<TestInternet> InternetTest::internet_;

// The plugin's engine is process-wide and keeps the folders it saw first.
const std::filesystem::path& InternetTest::Root() {
  static const std::filesystem::path root = IsolateEnvironment("internet");
  return root;
}

void InternetTest::SetUpTestSuite() {
  // Returning here does not stop the tests; internet_ stays null, so SetUp must refuse before it
  // dereferences it.
  if (InMachinesOwnNamespace()) return;
  std::filesystem::create_directories(Root() / "internet");
  internet_ = std::make_unique<TestInternet>(Root() / "internet");
}

void InternetTest::TearDownTestSuite() { internet_.reset(); }

void InternetTest::SetUp() {
  ASSERT_FALSE(InMachinesOwnNamespace()) << kOwnNamespaceRefusal;
  ASSERT_TRUE(internet_->problem().empty()) << internet_->problem();
  before_ = NetworkState();
  ASSERT_EQ(FetchPage(kSiteAddress, kSiteName), kClientAddress);
}

}  // namespace orvantis::testing
