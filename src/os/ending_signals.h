#pragma once

#include <csignal>
#include <span>

namespace palomire {

// Every signal whose default action ends the process, with or without a core
// dump: the job-control and window signals are the only ones left out, and
// SIGKILL and SIGSTOP, which cannot be caught. The real-time signals are
// among them.
std::span<const int> EndingSignals();

// The actions a set of signals had before a part of the program caught them,
// kept to be put back: on the way out, a signal that was caught ends the
// process as the action before would have, and a signal the process ignored
// when it started (nohup's SIGHUP) is never caught at all.
class SavedSignalActions {
 public:
  // Catches `signal` with `handler` (no SA_RESTART: a wait in progress wakes
  // up), blocking `mask` while it runs, unless the process ignores it. True
  // when it is caught. A signal caught twice keeps the first saved action.
  bool Catch(int signal, void (*handler)(int), const sigset_t& mask);
  bool Catch(int signal, void (*handler)(int));
  bool Caught(int signal) const;
  // Puts back the saved action of `signal`, or of every one caught.
  // Async-signal-safe.
  void Restore(int signal);
  void RestoreAll();
  // From a handler of `signal`: puts the saved action back and sends the
  // signal again, so that it takes that action as the handler returns (the
  // signal is blocked until then). Async-signal-safe.
  void PassOn(int signal);

 private:
  static constexpr int kCount = 65;  // signal numbers 1 to 64
  struct sigaction saved_[kCount] {};
  volatile sig_atomic_t caught_[kCount]{};
};

}  // namespace palomire
