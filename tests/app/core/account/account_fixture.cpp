/*
 * Shares one service process and one plugin across the suite, and gives each test a reset service,
 * erased store keys and its own health and secret context. SetUp must have run before start(),
 * which dereferences secrets_ and builds an AccountRun on the test's folder. A second start() in
 * the same test works as a restart, because the files and the protected store stay as the earlier
 * run left them.
 */
#include "tests/app/core/account/account_fixture.h"


#include "app/core/secrets/secrets.h"
#include "tests/app/core/api/service_settings.h"

namespace orvantis::testing {

DevServiceProcess* AccountTest::service_ = nullptr;
PluginSecrets* AccountTest::plugin_ = nullptr;

void AccountTest::SetUpTestSuite() {
  service_ = new DevServiceProcess(ORVANTIS_DEVSERVICE_PROGRAM);
  plugin_ = new PluginSecrets();
}

void AccountTest::TearDownTestSuite() {
  delete std::exchange(plugin_, nullptr);
  delete std::exchange(service_, nullptr);
}

void AccountTest::SetUp() {
  ASSERT_TRUE(inPrivateSecretService()) << "run through with_secret_service.sh, never against the user's keyring";
  ASSERT_TRUE(service_->ready()) << service_->errorOutput().toStdString();
  ASSERT_TRUE(plugin_->loaded());
  ASSERT_TRUE(ServiceControl(*service_).reset());
  // What an earlier test kept in the protected store is not this test's.
  for (const QString& key : {secrets::kSubscriptionKey, secrets::kSubscriptionLinkKey,
                             cookies::SecureCookieStorage::protectedKey(cookies::PersistentCookieJar::kIndexKey),
                             cookies::SecureCookieStorage::protectedKey(cookies::PersistentCookieJar::kDomainsKey)}) {
    // Waits for the erase to finish, so that it cannot still be pending when the test's first run
    // stores something under the same key.
    settle(plugin_->store().erase(key));
  }
  health_ = std::make_unique<secrets::StorageHealth>();
  secrets_ = std::make_unique<secrets::SecretContext>(plugin_->store(), *health_);
}

void AccountTest::TearDown() {
  run_.reset();
  ServiceControl(*service_).clearFaults();
}

AccountRun& AccountTest::start() {
  // The old run is destroyed first. The assignment below would otherwise build the new run while
  // the old one was still open on the same files.
  run_.reset();
  // The run keeps the address of now_, so a test moves a live run's clock by changing that member.
  run_ = std::make_unique<AccountRun>(settings(), hosts(), *secrets_, AccountFiles::in(folder_.path()), &now_);
  return *run_;
}

api::ApiSettings AccountTest::settings() const { return apiSettingsOf(*service_, std::chrono::milliseconds(3000)); }

ServiceHosts AccountTest::hosts() const { return serviceHostsOf(*service_); }

QString AccountTest::subscriptionLink(const char* code) const {
  return QStringLiteral("https://") + hosts().subscription + QLatin1Char('/') + QString::fromLatin1(code);
}

void AccountTest::setFaults(const std::string& faults) {
  const HttpResult result = ServiceControl(*service_).send("POST", "/__control/faults", faults);
  ASSERT_EQ(result.status, 200) << result.body.toStdString();
}

std::vector<std::string> AccountTest::journal() { return ServiceControl(*service_).journal(); }

int AccountTest::count(const std::string& entry) { return ServiceControl(*service_).count(entry); }

}  // namespace orvantis::testing
