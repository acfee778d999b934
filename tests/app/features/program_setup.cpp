/*
 * Builds program setups that keep their preferences or session under a folder the caller picks.
 * One points the program at a running service process, the other keeps the build's own account
 * settings.
 */
#include "tests/app/features/program_setup.h"

#include "app/core/network/own_requests.h"
#include "tests/app/core/api/service_settings.h"

namespace orvantis::testing {

shell::ProgramSetup programSetupFor(const DevServiceProcess& service, const QString& folder) {
  shell::ProgramSetup setup{.preferencesFile = folder + QStringLiteral("/preferences.json"),
                            .account = {.settings = apiSettingsOf(service),
                                        .hosts = serviceHostsOf(service),
                                        .cookieFolder = folder + QStringLiteral("/orvantis-session")}};
  // Updates from the same service, verified with its keys.
  setup.updates.hosts = siteHostsOf(service);
  const nlohmann::json& keys = service.startLine()["update_keys"];
  // A key missing from the start line becomes an empty string instead of an exception.
  setup.updates.keys = {.primary = keys.value("primary", ""), .rescue = keys.value("rescue", "")};
  // The path is captured by value, so the function does not depend on `service` staying alive.
  setup.updates.tls = [ca = QString::fromStdString(service.caPath())] { return network::tlsTrusting(ca); };
  return setup;
}

shell::AccountSetup buildAccountSetup(const QString& folder) {
  shell::AccountSetup setup = shell::AccountSetup::fromBuildSettings();
  // Only the session's place changes, so setups made for the same folder share one session.
  setup.cookieFolder = folder + QStringLiteral("/orvantis-session");
  return setup;
}

}  // namespace orvantis::testing
