#pragma once

#include <sys/types.h>

#include <cstdint>

namespace palomire::testing {

// What a process has used so far, all its threads together (from /proc).
struct ProcessUsage {
  uint64_t cpu_ns = 0;    // time on a processor
  uint64_t switches = 0;  // context switches, voluntary and not
};

ProcessUsage UsageOf(pid_t pid);

}  // namespace palomire::testing
