#include "os/ending_signals.h"

#include <array>

namespace palomire {

std::span<const int> EndingSignals() {
  // Terminate or core dump by default (signal(7)).
  static constexpr int kStandard[] = {
      SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
      SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
#ifdef SIGPWR
      SIGPWR,
#endif
  };
  static const auto signals = [] {
    struct List {
      std::array<int, std::size(kStandard) + 64> numbers{};
      size_t count = 0;
    } list;
    for (int signal : kStandard) list.numbers[list.count++] = signal;
    // The C library keeps the lowest real-time signals for its threads;
    // SIGRTMIN is the first left to programs.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) list.numbers[list.count++] = signal;
    return list;
  }();
  return {signals.numbers.data(), signals.count};
}

bool SavedSignalActions::Catch(int signal, void (*handler)(int), const sigset_t& mask) {
  if (signal <= 0 || signal >= kCount) return false;
  struct sigaction before {};
  if (sigaction(signal, nullptr, &before) != 0) return false;
  if (!caught_[signal]) {
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN) return false;
    saved_[signal] = before;
  }
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = mask;
  if (sigaction(signal, &action, nullptr) != 0) return false;
  caught_[signal] = 1;
  return true;
}

bool SavedSignalActions::Catch(int signal, void (*handler)(int)) {
  sigset_t mask;
  sigemptyset(&mask);
  return Catch(signal, handler, mask);
}

bool SavedSignalActions::Caught(int signal) const {
  return signal > 0 && signal < kCount && caught_[signal];
}

void SavedSignalActions::Restore(int signal) {
  if (!Caught(signal)) return;
  sigaction(signal, &saved_[signal], nullptr);
  caught_[signal] = 0;
}

void SavedSignalActions::RestoreAll() {
  for (int signal = 1; signal < kCount; ++signal) Restore(signal);
}

void SavedSignalActions::PassOn(int signal) {
  if (Caught(signal)) {
    Restore(signal);
  } else {
    std::signal(signal, SIG_DFL);  // never back into the handler that calls this
  }
  raise(signal);
}

}  // namespace palomire
