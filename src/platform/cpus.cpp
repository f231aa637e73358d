#include "platform/cpus.h"

#include <sched.h>
#include <unistd.h>

int available_cpus() {
#if defined(__linux__)
  // A process confined to some processors (taskset, a container's cpuset)
  // gains nothing from more threads than it may use.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
#endif
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}
