#pragma once
// What a process and the processes it started use, read from /proc: resident
// memory and CPU time (user + system).

#include <sys/types.h>

#include <vector>

namespace orvantis::bench {

struct Usage {
  long residentKiB = 0;
  double cpuSeconds = 0;
};

// `root` and every process below it, each on its own.
std::vector<pid_t> processTree(pid_t root);
Usage usageOf(pid_t process);

}  // namespace orvantis::bench
