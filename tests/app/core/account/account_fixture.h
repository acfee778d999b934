#pragma once
// The account controller over real parts: the local service on loopback, the
// real plugin's protected store in a private Secret Service, the persistent
// cookie jar and its session manager, the API client, and a VPN controller
// whose plugin is scripted (no core is needed to take servers in).

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "app/core/account/account_controller.h"
#include "app/core/account/session_cookie_binding.h"
#include "app/core/cookies/persistent_cookie_jar.h"
#include "app/core/cookies/secure_cookie_storage.h"
#include "app/core/cookies/session_cookie_manager.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/sekrety/secret_context.h"
#include "app/core/vpn/vpn_controller.h"
#include "tests/app/core/api/settle.h"
#include "tests/app/core/sekrety/plugin_secrets.h"
#include "tests/app/core/vpn/scripted_vless_platform.h"
#include "tests/tools/devservice/devservice_process.h"
#include "tests/tools/devservice/service_control.h"

namespace orvantis::testing {

inline constexpr const char* kDemoEmail = "demo@orvantis.test";
inline constexpr const char* kDemoPassword = "orvantis-demo-1";
inline constexpr const char* kDemoCode = "demo-7Qm2kR9xWp";

// One run of the application's account side; a second one on the same
// folders is the application started again.
struct AccountRun {
  AccountRun(const api::ApiSettings& settings, const security::ServiceHosts& hosts, sekrety::SecretContext& secrets,
             const QString& folder, std::chrono::milliseconds* now);
  ~AccountRun();

  PreferencesStore preferences;
  cookies::SecureCookieStorage cookieStorage;
  cookies::PersistentCookieJar jar;
  cookies::SessionCookieManager cookieManager;
  account::SessionCookieBinding cookies;
  api::OrvantisApi api;
  vpn::testing::ScriptedVlessPlatform platform;
  vpn::VpnController vpn;
  account::SubscriptionDownload downloads;
  account::GroupStartupProfileGate gate;
  account::AccountController controller;
};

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
  security::ServiceHosts hosts() const;
  QString subscriptionLink(const char* code = kDemoCode) const;

  void setFaults(const std::string& faults);
  // "host METHOD route" of every request the service saw, oldest first.
  std::vector<std::string> journal();
  int count(const std::string& entry);

  const account::AccountView& view() const { return run_->controller.view(); }
  std::size_t servers() const { return run_->vpn.profiles().size(); }

  static DevServiceProcess* service_;
  static PluginSecrets* plugin_;
  std::unique_ptr<sekrety::StorageHealth> health_;
  std::unique_ptr<sekrety::SecretContext> secrets_;
  QTemporaryDir folder_;
  std::chrono::milliseconds now_{0};
  std::unique_ptr<AccountRun> run_;
};

}  // namespace orvantis::testing
