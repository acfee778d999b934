#include "app/core/probes/probe_core_process.h"

#include <windows.h>

namespace orvantis::probes {
namespace {

// One job for every measurement core of the run, never closed by the
// program: the system closes it when the program ends, however it ends,
// and closing its last handle kills what is in it.
HANDLE coreJob() {
  static const HANDLE job = [] {
    HANDLE made = CreateJobObjectW(nullptr, nullptr);
    if (made == nullptr) return made;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
      CloseHandle(made);
      return HANDLE{nullptr};
    }
    return made;
  }();
  return job;
}

}  // namespace

const bool kPoliteStopExists = false;

// The core joins the job as soon as it runs; where the system refused a
// job, a crash of the program leaves the core running.
void endWithThisProcess(QProcess& process) {
  QObject::connect(&process, &QProcess::started, &process, [&process] {
    const HANDLE job = coreJob();
    if (job == nullptr) return;
    const HANDLE child =
        OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(process.processId()));
    if (child == nullptr) return;
    AssignProcessToJobObject(job, child);
    CloseHandle(child);
  });
}

}  // namespace orvantis::probes
