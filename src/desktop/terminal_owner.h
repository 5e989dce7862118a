#pragma once

#include <signal.h>

namespace palomire {

// A terminal belongs to its foreground process group. A process in the
// background that sets its modes (or writes to it, with `tostop` on) is
// stopped with SIGTTOU, and what it would draw or set there would land on
// another program's screen.

// Whether the process is in the foreground of the terminal `fd`.
// Async-signal-safe.
bool InForeground(int fd);

// While it lives, SIGTTOU is blocked in the calling thread: a process sent
// to the background after it looked (InForeground) is not stopped in what
// it does to the terminal meanwhile. Async-signal-safe.
class TtouBlocked {
 public:
  TtouBlocked();
  ~TtouBlocked();
  TtouBlocked(const TtouBlocked&) = delete;
  TtouBlocked& operator=(const TtouBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace palomire
