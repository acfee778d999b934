/*
 * Builds the account side as a chain, from cookie storage through jar, cookie manager and API
 * client to downloads and the account controller. Two gates order the start: the VPN controller's
 * automatic connection asks the profile gate for approval, and the account controller builds once
 * the bootstrap gate reports Ready.
 */
#include "app/main/account_wiring.h"

#include "app/core/account/device_identity.h"
#include "app/core/catalogue/parse_profiles.h"
#include "app/core/platform/platform_services.h"
#include "app/core/security_boundaries/served_link.h"
#include "app/core/vpn/vpn_controller.h"
#include "app/main/bootstrap_gate.h"

namespace orvantis::shell {
namespace {

account::SubscriptionDownload::Setup downloadSetup(const AccountSetup& setup, PreferencesStore& preferences,
                                                   api::OrvantisApi& api) {
  // The same hosts the VPN controller's catalogue leaves out servers by.
  const ServiceHosts servers{.primary = setup.settings.primaryHost, .cdn = setup.settings.cdnHost};
  return {.settings = setup.settings,
          .hosts = setup.hosts,
          .localServiceHosts = security::localServiceHosts(setup.hosts, setup.settings.primaryHost),
          .identity = account::deviceIdentityHeaders(preferences, platform::deviceInfo()),
          .importable = [servers](const QString& text) {
            // The callback keeps its own copy of the hosts, since it outlives this function's
            // local.
            return catalogue::canImportSubscription(text.toStdString(), servers);
          },
          .api = &api};
}

}  // namespace

AccountSetup AccountSetup::fromBuildSettings() {
  return {.settings = api::ApiSettings::fromBuildSettings(),
          .hosts = builtInServiceHosts(),
          .cookieFolder = platform::standardFolders().applicationSupport + QStringLiteral("/orvantis-session")};
}

// Members are constructed in the header's declaration order, so each part handed on by reference
// must be declared before its user. The approval callback holds a bare `this`: the wiring must
// still exist whenever the VPN controller calls it.
AccountWiring::AccountWiring(const AccountSetup& setup, PreferencesStore& preferences,
                             secrets::SecretContext& secrets, vpn::VpnController& vpn)
    : cookieStorage_(secrets, setup.cookieFolder),
      jar_(cookieStorage_),
      cookieManager_(jar_, secrets.health),
      cookies_(cookieManager_),
      api_(setup.settings, cookies_),
      downloads_(downloadSetup(setup, preferences, api_)),
      controller_({.api = api_,
                   .vpn = vpn,
                   .preferences = preferences,
                   .secrets = secrets,
                   .downloads = downloads_,
                   .startupGate = gate_,
                   .hosts = setup.hosts}) {
  // The automatic connection at start uses only a subscription this run's
  // account load approved (waiting for it at most 20 s).
  vpn.setStartupApproval([this] { return gate_.wait(std::chrono::seconds(20)); });
}

// Call this before the gate runs: a change emitted earlier is not replayed. Failed emits the same
// signal, but leaves the controller unbuilt.
void AccountWiring::startWhenReady(BootstrapGate& gate) {
  QObject::connect(&gate, &BootstrapGate::changed, &controller_, [this, &gate] {
    if (gate.state() == BootstrapGate::State::Ready) controller_.build();
  });
}

}  // namespace orvantis::shell
