// How many processors this process may run on.
#pragma once

// The processors in the process's affinity mask (sched_getaffinity), at
// least 1; where the host cannot tell, the processors online.
int available_cpus();
