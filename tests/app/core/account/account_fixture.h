#pragma once
// The account controller over real parts: the local service on loopback, the
// real plugin's protected store in a private Secret Service, and one
// `AccountRun` at a time on this test's folder.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "tests/app/core/account/account_run.h"
#include "tests/app/core/api/settle.h"
#include "tests/app/core/secrets/plugin_secrets.h"
#include "tests/tools/devservice/devservice_process.h"
#include "tests/tools/devservice/service_control.h"

namespace orvantis::testing {

class AccountTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A fresh run of the application on this test's folders.
  AccountRun& start();
  // Ends the run, as when the application quits.
  void stop() { run_.reset(); }

  api::ApiSettings settings() const;
  ServiceHosts hosts() const;
  QString subscriptionLink(const char* code = kDemoCode) const;

  void setFaults(const std::string& faults);
  // "host METHOD route" of every request the service saw, oldest first.
  std::vector<std::string> journal();
  int count(const std::string& entry);

  const account::AccountView& view() const { return run_->controller.view(); }
  std::size_t servers() const { return run_->vpn.profiles().size(); }

  static DevServiceProcess* service_;
  static PluginSecrets* plugin_;
  std::unique_ptr<secrets::StorageHealth> health_;
  std::unique_ptr<secrets::SecretContext> secrets_;
  QTemporaryDir folder_;
  std::chrono::milliseconds now_{0};
  std::unique_ptr<AccountRun> run_;
};

}  // namespace orvantis::testing
