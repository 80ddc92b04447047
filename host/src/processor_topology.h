// The machine's processor topology as the processor-information query
// reports it: physical cores with their logical processors, packages and
// NUMA nodes, read once from /sys (or sysconf when /sys is not readable).
#pragma once
#include <vector>
#include "win_kernel32.h"

namespace qnhost_topology {

// Records for the machine, or for `forcedCores` single-thread cores in one
// package when forcedCores > 0. Cores come first, in logical-processor order.
std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> Records(int forcedCores);

}  // namespace qnhost_topology
