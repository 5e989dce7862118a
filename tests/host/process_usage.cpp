#include "host/process_usage.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace palomire::testing {

ProcessUsage UsageOf(pid_t pid) {
  ProcessUsage usage;
  std::error_code error;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    uint64_t on_cpu = 0;
    if (schedstat >> on_cpu) usage.cpu_ns += on_cpu;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        usage.switches += std::stoull(line.substr(line.find(':') + 1));
      }
    }
  }
  return usage;
}

}  // namespace palomire::testing
