#include "app/core/probes/probe_core_process.h"

#include <sys/prctl.h>

#include <csignal>

namespace orvantis::probes {

const bool kPoliteStopExists = true;

// A polite signal at the program's death, so the core can remove the files it made.
void endWithThisProcess(QProcess& process) {
  process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

}  // namespace orvantis::probes
