/*
 * Starts the service process on the hosts taken from the build's settings, with its state in the
 * folder of the build's CA file. It then reports on request whether the process is ready and holds
 * the expected sealing key.
 */
#include "tests/app/outside/build_service.h"

#include <QFileInfo>

namespace orvantis::testing {

BuildService::BuildService(const shell::AccountSetup& build, const QStringList& arguments)
    : expectedSealingKey_(build.settings.sealingPublicKey) {
  const QStringList hosts{"--primary",      build.settings.primaryHost, "--cdn", build.settings.cdnHost,
                          "--subscription", build.hosts.subscription};
  // The build keeps the CA next to the keys it compiled in.
  const QString stateDir = QFileInfo(build.settings.extraCaFile).absolutePath();
  service_ = std::make_unique<DevServiceProcess>(ORVANTIS_DEVSERVICE_PROGRAM, hosts + arguments, stateDir);
}

std::string BuildService::problem() {
  // Checked before the key, so a failed start is reported with the service's own error output.
  if (!service_->ready()) {
    return "the service did not start where the build expects it (another one on its fixed ports?): " +
           service_->errorOutput().toStdString();
  }
  if (service_->sealingPublicKey() != expectedSealingKey_) {
    return "the service's sealing key is not the one the build compiled in";
  }
  return {};
}

}  // namespace orvantis::testing
