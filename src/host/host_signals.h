#pragma once

#include <csignal>

namespace palomire {

// The signals the player's host turns into actions of its own, caught into
// flags that its loop reads: SIGINT, SIGTERM and SIGHUP quit; SIGTSTP
// suspends and SIGCONT resumes; SIGWINCH says the terminal was resized.
void CatchHostSignals();

// The first quit signal caught since the last call, or 0.
int TakeQuitSignal();
// Whether `signal` (SIGTSTP, SIGCONT or SIGWINCH) came since the last call.
bool TakeSignal(int signal);

// Stops the process as SIGTSTP's default action does; returns once it is
// continued.
void StopProcess();

// While it lives, the host signals are blocked in the calling thread, so the
// threads it starts meanwhile inherit the mask and leave the signals to it:
// they then interrupt the host loop's waits at once.
class HostSignalBlock {
 public:
  HostSignalBlock();
  ~HostSignalBlock();
  HostSignalBlock(const HostSignalBlock&) = delete;
  HostSignalBlock& operator=(const HostSignalBlock&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace palomire
