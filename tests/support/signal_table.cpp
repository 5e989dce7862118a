#include "support/signal_table.h"

#include <signal.h>

#include <cstdlib>

namespace palomire::testing {

std::vector<EndingSignal> EndingSignalsOfSignal7() {
  std::vector<EndingSignal> list = {
      {"HUP", SIGHUP, true},    {"INT", SIGINT, true},    {"QUIT", SIGQUIT, true},
      {"TERM", SIGTERM, true},  {"ILL", SIGILL, false},   {"TRAP", SIGTRAP, false},
      {"ABRT", SIGABRT, false}, {"BUS", SIGBUS, false},   {"FPE", SIGFPE, false},
      {"USR1", SIGUSR1, false}, {"SEGV", SIGSEGV, false}, {"USR2", SIGUSR2, false},
      {"PIPE", SIGPIPE, false}, {"ALRM", SIGALRM, false}, {"STKFLT", SIGSTKFLT, false},
      {"XCPU", SIGXCPU, false}, {"XFSZ", SIGXFSZ, false}, {"VTALRM", SIGVTALRM, false},
      {"PROF", SIGPROF, false}, {"IO", SIGIO, false},     {"PWR", SIGPWR, false},
      {"SYS", SIGSYS, false},
  };
  list.push_back({"RTMIN", SIGRTMIN, false});
  list.push_back({"RTMIN_plus_1", SIGRTMIN + 1, false});
  list.push_back({"RTMAX", SIGRTMAX, false});
  return list;
}

Environment NoSanitizerSignals(bool ends_at_once) {
  const auto added = [](const char* name, const std::string& options) {
    const char* before = std::getenv(name);
    return std::make_pair(std::string(name),
                          (before != nullptr ? std::string(before) + ":" : "") + options);
  };
  const std::string signals =
      "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
  return {added("ASAN_OPTIONS", signals),
          added("TSAN_OPTIONS", signals + (ends_at_once ? ":report_thread_leaks=0" : ""))};
}

}  // namespace palomire::testing
