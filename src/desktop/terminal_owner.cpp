/*
 * Tells whether this process group owns a terminal, and masks SIGTTOU for a scope.
 */
#include "desktop/terminal_owner.h"

#include <pthread.h>
#include <unistd.h>

namespace palomire {

bool InForeground(int fd) {
  const pid_t group = tcgetpgrp(fd);
  return group != -1 && group == getpgrp();
}

TtouBlocked::TtouBlocked() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

TtouBlocked::~TtouBlocked() {
  // Restores the saved mask instead of unblocking, so nested guards work.
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace palomire
