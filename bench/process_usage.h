#pragma once
// What a process and the processes it started use, read from /proc: resident
// memory and CPU time (user + system, its own and that of the children it
// already reaped, so short-lived helpers are counted too).

#include <sys/types.h>

#include <QString>
#include <vector>

namespace orvantis::bench {

struct Usage {
  long residentKiB = 0;
  double cpuSeconds = 0;
};

// `root` and every process below it, each on its own.
std::vector<pid_t> processTree(pid_t root);
Usage usageOf(pid_t process);
// The sum over `processes`.
Usage usageOf(const std::vector<pid_t>& processes);
// Its parent; 0 when it is gone.
pid_t parentOf(pid_t process);
// The program file a process runs; empty when it is gone.
QString programOf(pid_t process);

}  // namespace orvantis::bench
