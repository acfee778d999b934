#pragma once
// The controllers the window's screens bind to, made from the program's
// long-lived controllers, and the window's initial properties.

#include <QVariantMap>

#include "app/features/account/account_banner_controller.h"
#include "app/features/account/account_screen_controller.h"
#include "app/features/home/home_controller.h"
#include "app/features/home/message_banner_view.h"
#include "app/features/home/service_status_view.h"
#include "app/features/servers/servers_controller.h"
#include "app/features/settings/settings_controller.h"
#include "app/features/ui/texts_view.h"
#include "app/features/ui/theme_view.h"
#include "app/features/update/update_banner_controller.h"
#include "app/main/bootstrap_gate.h"
#include "app/main/consent_gate.h"
#include "app/main/shell_navigation.h"

namespace orvantis::shell {

struct ShellScreens {
  ShellScreens(BootstrapGate& bootstrap, account::AccountController& accountController, api::OrvantisApi& api,
               vpn::VpnController& vpn, const vpn::KillSwitchController& killSwitch, probes::ProbeController& probes,
               recovery::StoredSwitch& autoServer, recovery::StoredSwitch& autoReconnect,
               updates::UpdateController& updates, appearance::AppearanceController& appearance,
               l10n::LocaleController& locale, service_status::StatusController& serviceStatus,
               messages::MessagesController& messages, telemetry::TelemetryConsent& telemetry,
               PreferencesStore& preferences, const ServiceHosts& hosts);

  // For Main.qml.
  QVariantMap windowProperties();

  BootstrapGate& gate;
  // The QML singleton `Theme`; made before the window loads.
  ui::ThemeView theme;
  // The QML singleton `L`; made before the window loads.
  ui::TextsView texts;
  ShellNavigation navigation;
  home::HomeController home;
  account_screens::AccountScreenController account;
  // The home screen's account banners.
  account_screens::AccountBannerController expiryBanner;
  account_screens::AccountBannerController trafficBanner;
  servers::ServersController servers;
  update_screens::UpdateBannerController update;
  settings_screen::TelemetryCardView telemetryCard;
  settings_screen::SettingsController settings;
  home::ServiceStatusView status;
  // The service's notice on the home screen.
  home::MessageBannerView message;
  // The telemetry question before home.
  ConsentGate consent;
};

}  // namespace orvantis::shell
