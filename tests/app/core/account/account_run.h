#pragma once
// One run of the application's account side over real parts: the persistent
// cookie jar and its session manager in a protected store, the API client,
// subscription downloads, and a VPN controller whose plugin is scripted (no
// core is needed to take servers in). A second run on the same files is the
// application started again.

#include <QString>
#include <chrono>

#include "app/core/account/account_controller.h"
#include "app/core/account/session_cookie_binding.h"
#include "app/core/account/startup_profile_gate.h"
#include "app/core/account/subscription_download.h"
#include "app/core/api/api_settings.h"
#include "app/core/api/orvantis_api.h"
#include "app/core/cookies/persistent_cookie_jar.h"
#include "app/core/cookies/secure_cookie_storage.h"
#include "app/core/cookies/session_cookie_manager.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/foundation/service_hosts.h"
#include "app/core/secrets/secret_context.h"
#include "app/core/vpn/vpn_controller.h"
#include "tests/app/core/vpn/scripted_core_platform.h"

namespace orvantis::testing {

inline constexpr const char* kDemoEmail = "demo@orvantis.test";
inline constexpr const char* kDemoPassword = "orvantis-demo-1";
inline constexpr const char* kDemoCode = "demo-7Qm2kR9xWp";
// The computer every run is on, as its owner named it (UTF-8).
inline constexpr const char* kSuiteComputerName = "Küchen-PC Анны";

// Where an installation keeps its account side besides the protected store.
struct AccountFiles {
  QString preferences;   // the preferences file
  QString cookieFolder;  // the legacy plain cookie store's folder

  // Both inside one folder of a test's own.
  static AccountFiles in(const QString& folder);
};

struct AccountRun {
  // `now` is the clock of the API's CDN window and of the downloads.
  AccountRun(const api::ApiSettings& settings, const ServiceHosts& hosts, secrets::SecretContext& secrets,
             const AccountFiles& files, std::chrono::milliseconds* now);
  ~AccountRun();

  PreferencesStore preferences;
  cookies::SecureCookieStorage cookieStorage;
  cookies::PersistentCookieJar jar;
  cookies::SessionCookieManager cookieManager;
  account::SessionCookieBinding cookies;
  api::OrvantisApi api;
  vpn::testing::ScriptedCorePlatform platform;
  vpn::VpnController vpn;
  account::SubscriptionDownload downloads;
  account::GroupStartupProfileGate gate;
  account::AccountController controller;
};

}  // namespace orvantis::testing
