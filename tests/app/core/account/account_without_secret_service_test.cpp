// Signing in on a system without any Secret Service, with the real plugin
// and the local service: the sign-in works for the run, nothing of the
// session reaches a file, the storage reports that it cannot remember, and
// the next start is signed out. A program of its own: GLib keeps the first
// session bus it finds.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "app/core/api/api_error.h"
#include "tests/app/core/account/account_run.h"
#include "tests/app/core/api/service_settings.h"
#include "tests/app/core/api/settle.h"
#include "tests/app/core/secrets/plugin_secrets.h"
#include "tests/tools/devservice/devservice_process.h"

namespace orvantis::testing {
namespace {

using ::testing::IsEmpty;

class WithoutSecretServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { orvantis::testing::leaveEverySessionBus(); }
  void SetUp() override {
    ASSERT_TRUE(service.ready()) << service.errorOutput().toStdString();
    ASSERT_TRUE(plugin.loaded());
  }

  AccountRun& start() {
    run.reset();
    run = std::make_unique<AccountRun>(apiSettingsOf(service, std::chrono::milliseconds(3000)),
                                       serviceHostsOf(service), secrets, AccountFiles::in(folder.path()), &now);
    return *run;
  }

  DevServiceProcess service{ORVANTIS_DEVSERVICE_PROGRAM};
  PluginSecrets plugin;
  secrets::StorageHealth health;
  secrets::SecretContext secrets{plugin.store(), health};
  QTemporaryDir folder;
  std::chrono::milliseconds now{0};
  std::unique_ptr<AccountRun> run;
};

TEST_F(WithoutSecretServiceTest, SignInWorksForTheRunAndIsNotRemembered) {
  AccountRun& first = start();
  settle(first.controller.build());
  ASSERT_EQ(first.controller.view().phase, account::AccountView::Phase::data);
  EXPECT_TRUE(first.controller.view().data.isSignedOut()) << "a missing store is not an unreachable service";
  EXPECT_TRUE(health.unavailable());

  ASSERT_TRUE(settle(first.controller.signIn(QString::fromLatin1(kDemoEmail), QString::fromLatin1(kDemoPassword))))
      << first.controller.view().error.toStdString();
  ASSERT_TRUE(first.controller.view().data.user);
  EXPECT_EQ(first.vpn.profiles().size(), 3u);
  EXPECT_TRUE(settle(first.api.hasSavedAccountSession())) << "the session is held for the run";
  EXPECT_THAT(filesContaining(folder.path(), {QStringLiteral("access_token"), QStringLiteral("refresh_token"),
                                              QString::fromLatin1(kDemoCode), QString::fromLatin1(kDemoPassword)}),
              IsEmpty());

  // Held secrets belong to the process; a new process starts without them.
  run.reset();
  secrets.held.clear();
  AccountRun& second = start();
  settle(second.controller.build());
  ASSERT_EQ(second.controller.view().phase, account::AccountView::Phase::data);
  EXPECT_TRUE(second.controller.view().data.isSignedOut());
  EXPECT_EQ(second.vpn.profiles().size(), 0u);
}

}  // namespace
}  // namespace orvantis::testing
