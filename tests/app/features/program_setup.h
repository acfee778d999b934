#pragma once
// The program's setup with its files inside one folder of a test: pointed at
// a local service of the test's own, or at the build's own hosts.

#include <QString>

#include "app/main/program.h"
#include "tests/tools/devservice/devservice_process.h"

namespace orvantis::testing {

shell::ProgramSetup programSetupFor(const DevServiceProcess& service, const QString& folder);

// The build's own service settings; only the legacy cookie folder is the test's.
shell::AccountSetup buildAccountSetup(const QString& folder);

}  // namespace orvantis::testing
