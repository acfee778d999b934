/*
 * Starts the VLESS servers first, because their ports are part of the service's command line, then
 * the service on the hosts the build names. Construction reports nothing; a caller learns from
 * problem() whether both came up.
 */
#include "tests/app/outside/demo_service.h"

#include <QFileInfo>

namespace orvantis::testing {

DemoService::DemoService(const shell::AccountSetup& build, const std::filesystem::path& folder)
    : servers_(ORVANTIS_DEMO_DATA, folder), expectedSealingKey_(build.settings.sealingPublicKey) {
  QStringList arguments{"--primary", build.settings.primaryHost, "--cdn", build.settings.cdnHost,
                        "--subscription", build.hosts.subscription};
  arguments += servers_.serviceArguments();
  // The build keeps the CA next to the keys it compiled in.
  const QString stateDir = QFileInfo(build.settings.extraCaFile).absolutePath();
  service_ = std::make_unique<DevServiceProcess>(ORVANTIS_DEVSERVICE_PROGRAM, arguments, stateDir);
}

// Goes from cause to consequence and returns the first trouble found, so the sealing key is
// compared only once the service is ready.
std::string DemoService::problem() {
  if (!servers_.ready()) return "the demo servers of " ORVANTIS_DEMO_DATA " did not come up";
  if (!service_->ready()) {
    return "the service did not start where the build expects it (another one on its fixed ports?): " +
           service_->errorOutput().toStdString();
  }
  // A running service can still have been given a state folder whose keys differ from the build's.
  if (service_->sealingPublicKey() != expectedSealingKey_) {
    return "the service's sealing key is not the one the build compiled in";
  }
  return {};
}

}  // namespace orvantis::testing
