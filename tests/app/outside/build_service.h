#pragma once
// The local service exactly where the dev build's program looks for it: the
// state folder holding the CA and keys the build compiled in, and the fixed
// hosts, both read from the build's own settings.

#include <QStringList>

#include <memory>
#include <string>

#include "app/main/account_wiring.h"
#include "tests/tools/devservice/devservice_process.h"

namespace orvantis::testing {

class BuildService {
 public:
  // `arguments` come after the hosts (the data file, moved servers).
  BuildService(const shell::AccountSetup& build, const QStringList& arguments);

  // Empty when the service runs as the build expects; else what does not.
  std::string problem();
  DevServiceProcess& process() { return *service_; }

 private:
  std::string expectedSealingKey_;
  std::unique_ptr<DevServiceProcess> service_;
};

}  // namespace orvantis::testing
