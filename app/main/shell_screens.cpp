/*
 * Wires the program's long-lived controllers into one object per screen or banner, then hands
 * pointers to those objects to the window. The struct owns the screen objects, except the gate,
 * which it only refers to. It has to stay in place and outlive the window that was given its
 * properties.
 */
#include "app/main/shell_screens.h"

#include "app/core/startup/open_external.h"

namespace orvantis::shell {

// Members are made in the order the header declares them, whatever the order written here. Both
// banners take the account member and settings takes telemetryCard, so those two must stay
// declared before their users.
ShellScreens::ShellScreens(BootstrapGate& bootstrap, account::AccountController& accountController,
                           api::OrvantisApi& api, vpn::VpnController& vpn, const vpn::KillSwitchController& killSwitch,
                           probes::ProbeController& probes, recovery::StoredSwitch& autoServer,
                           recovery::StoredSwitch& autoReconnect, updates::UpdateController& updates,
                           appearance::AppearanceController& appearance, l10n::LocaleController& locale,
                           service_status::StatusController& serviceStatus, messages::MessagesController& messages,
                           telemetry::TelemetryConsent& telemetry, PreferencesStore& preferences,
                           const ServiceHosts& hosts)
    : gate(bootstrap),
      theme(appearance),
      texts(locale),
      navigation(accountController),
      home(vpn, killSwitch, locale),
      account(accountController, api, vpn, hosts, locale),
      expiryBanner(account::BannerKind::expiry, account, preferences),
      trafficBanner(account::BannerKind::traffic, account, preferences),
      servers(vpn, probes, autoServer, autoReconnect, locale),
      update(updates, locale),
      telemetryCard(telemetry),
      settings(appearance, locale, telemetryCard),
      status(serviceStatus, vpn, locale),
      message(messages, [](const QString& link) { return openExternal(link); }),
      consent(telemetry) {}

// Each value is a pointer to a member, not a copy, so the window sees the live object. A key is
// the property name on the QML side; renaming one needs the same change there. theme and texts are
// left out because QML reaches them as singletons, and telemetryCard because settings was given
// it.
QVariantMap ShellScreens::windowProperties() {
  return {{QStringLiteral("gate"), QVariant::fromValue(&gate)},
          {QStringLiteral("navigation"), QVariant::fromValue(&navigation)},
          {QStringLiteral("home"), QVariant::fromValue(&home)},
          {QStringLiteral("account"), QVariant::fromValue(&account)},
          {QStringLiteral("servers"), QVariant::fromValue(&servers)},
          {QStringLiteral("update"), QVariant::fromValue(&update)},
          {QStringLiteral("settings"), QVariant::fromValue(&settings)},
          {QStringLiteral("status"), QVariant::fromValue(&status)},
          {QStringLiteral("message"), QVariant::fromValue(&message)},
          {QStringLiteral("expiryBanner"), QVariant::fromValue(&expiryBanner)},
          {QStringLiteral("trafficBanner"), QVariant::fromValue(&trafficBanner)},
          {QStringLiteral("consent"), QVariant::fromValue(&consent)}};
}

}  // namespace orvantis::shell
