#include "app/main/shell_screens.h"

namespace orvantis::shell {

ShellScreens::ShellScreens(BootstrapGate& bootstrap, account::AccountController& accountController,
                           vpn::VpnController& vpn, recovery::StoredSwitch& autoServer,
                           recovery::StoredSwitch& autoReconnect, updates::UpdateController& updates,
                           appearance::AppearanceController& appearance, const ServiceHosts& hosts, bool russian)
    : gate(bootstrap),
      theme(appearance),
      navigation(accountController, russian),
      home(vpn, russian),
      account(accountController, vpn, hosts, russian),
      servers(vpn, autoServer, autoReconnect, russian),
      update(updates, russian),
      settings(appearance, russian) {}

QVariantMap ShellScreens::windowProperties() {
  return {{QStringLiteral("gate"), QVariant::fromValue(&gate)},
          {QStringLiteral("navigation"), QVariant::fromValue(&navigation)},
          {QStringLiteral("home"), QVariant::fromValue(&home)},
          {QStringLiteral("account"), QVariant::fromValue(&account)},
          {QStringLiteral("servers"), QVariant::fromValue(&servers)},
          {QStringLiteral("update"), QVariant::fromValue(&update)},
          {QStringLiteral("settings"), QVariant::fromValue(&settings)}};
}

}  // namespace orvantis::shell
