/*
 * Both setups keep their cookies under one fixed name in the given folder; only the first takes
 * its settings and hosts from the running service and names a preferences file as well.
 */
#include "tests/app/features/program_setup.h"

#include "tests/app/core/api/service_settings.h"

namespace orvantis::testing {

shell::ProgramSetup programSetupFor(const DevServiceProcess& service, const QString& folder) {
  return {.preferencesFile = folder + QStringLiteral("/preferences.json"),
          .account = {.settings = apiSettingsOf(service),
                      .hosts = serviceHostsOf(service),
                      .cookieFolder = folder + QStringLiteral("/orvantis-session")}};
}

shell::AccountSetup buildAccountSetup(const QString& folder) {
  shell::AccountSetup setup = shell::AccountSetup::fromBuildSettings();
  setup.cookieFolder = folder + QStringLiteral("/orvantis-session");
  return setup;
}

}  // namespace orvantis::testing
