/*
 * Starts the VLESS servers before the service, whose arguments come from them; servers_ must
 * therefore stay declared before service_.
 */
#include "tests/app/outside/demo_service.h"

namespace orvantis::testing {

DemoService::DemoService(const shell::AccountSetup& build, const std::filesystem::path& folder)
    : servers_(ORVANTIS_DEMO_DATA, folder), service_(build, servers_.serviceArguments()) {}

std::string DemoService::problem() {
  if (!servers_.ready()) return "the demo servers of " ORVANTIS_DEMO_DATA " did not come up";
  return service_.problem();
}

}  // namespace orvantis::testing
