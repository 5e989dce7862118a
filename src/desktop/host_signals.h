#pragma once

#include <termios.h>

#include <csignal>

namespace palomire {

// The signals the player's host turns into actions of its own, caught into
// flags that its loop reads: SIGINT, SIGTERM, SIGHUP and SIGQUIT quit;
// SIGTSTP suspends and SIGCONT resumes; SIGWINCH says the terminal was
// resized. A signal the process ignores (SIGHUP under nohup) stays ignored.
// A second quit signal ends the process at once, whatever it is doing, with
// the terminal given back and status 128 + the signal.
void CatchHostSignals();

// The first quit signal caught since the last call, or 0.
int TakeQuitSignal();
// Whether `signal` (SIGTSTP, SIGCONT or SIGWINCH) came since the last call.
bool TakeSignal(int signal);

// Stops the process as SIGTSTP's default action does; returns once it is
// continued.
void StopProcess();

// Every signal whose default action ends the process and that the process
// does not ignore: a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL), SIGABRT (a
// failed assert, std::terminate and so an exception that escapes a thread),
// SIGALRM, SIGPIPE, SIGUSR1, SIGXFSZ and the others. The terminal set with
// SetCrashGiveBack is given back, with async-signal-safe calls only, and the
// signal is then raised again with the action the process had for it, so the
// exit status and a core dump stay true. std::terminate gives the terminal
// back before its message, so the message stands on the user's screen.
void CatchDeadlySignals();

// While the terminal is taken: what a deadly signal gives back before the
// process dies, `modes` set on `fd` (at once) and `bytes` written to
// standard output. `bytes` must live as long as the program (a literal).
void SetCrashGiveBack(int fd, const termios& modes, const char* bytes);
// The terminal was given back: a deadly signal leaves it as it is.
void ClearCrashGiveBack();
// Whether a deadly signal gave the terminal back: nothing may be drawn on
// it any more while the process goes down.
bool GivenBackForCrash();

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
