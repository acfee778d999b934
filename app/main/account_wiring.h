#pragma once
// The account side of the program and what it stands on: the session's
// cookie jar in the protected store, the API client, subscription downloads,
// the start-up profile gate and the account controller. Built before the
// window; the account loads only once start-up has ended (`startWhenReady`).

#include <QString>

#include "app/core/account/account_controller.h"
#include "app/core/account/session_cookie_binding.h"
#include "app/core/account/startup_profile_gate.h"
#include "app/core/account/subscription_download.h"
#include "app/core/api/api_settings.h"
#include "app/core/api/orvantis_api.h"
#include "app/core/cookies/persistent_cookie_jar.h"
#include "app/core/cookies/secure_cookie_storage.h"
#include "app/core/cookies/session_cookie_manager.h"
#include "app/core/foundation/service_hosts.h"

class BootstrapGate;

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::shell {

struct AccountSetup {
  api::ApiSettings settings;
  ServiceHosts hosts;
  // The legacy plain cookie store's folder.
  QString cookieFolder;

  // The service this build was made for.
  static AccountSetup fromBuildSettings();
};

class AccountWiring {
 public:
  AccountWiring(const AccountSetup& setup, PreferencesStore& preferences, secrets::SecretContext& secrets,
                vpn::VpnController& vpn);

  account::AccountController& controller() { return controller_; }
  api::OrvantisApi& api() { return api_; }

  // Starts the account's first load when the gate opens: never before the
  // migration of protected secrets has had its chance.
  void startWhenReady(BootstrapGate& gate);

 private:
  cookies::SecureCookieStorage cookieStorage_;
  cookies::PersistentCookieJar jar_;
  cookies::SessionCookieManager cookieManager_;
  account::SessionCookieBinding cookies_;
  api::OrvantisApi api_;
  account::SubscriptionDownload downloads_;
  account::GroupStartupProfileGate gate_;
  account::AccountController controller_;
};

}  // namespace orvantis::shell
