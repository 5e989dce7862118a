#include "host/host_signals.h"

#include <pthread.h>

#include <atomic>

namespace palomire {

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "signal handlers need lock-free flags");

std::atomic<int> g_quit{0};
std::atomic<bool> g_suspend{false};
std::atomic<bool> g_resume{false};
std::atomic<bool> g_resize{false};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};

void OnSignal(int signal) {
  switch (signal) {
    case SIGTSTP:
      g_suspend.store(true);
      break;
    case SIGCONT:
      g_resume.store(true);
      break;
    case SIGWINCH:
      g_resize.store(true);
      break;
    default: {
      int none = 0;
      g_quit.compare_exchange_strong(none, signal);
      break;
    }
  }
}

void Catch(int signal) {
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);  // no SA_RESTART: a wait in the loop wakes up
}

}  // namespace

void CatchHostSignals() {
  for (int signal : kSignals) Catch(signal);
}

int TakeQuitSignal() {
  return g_quit.exchange(0);
}

bool TakeSignal(int signal) {
  switch (signal) {
    case SIGTSTP:
      return g_suspend.exchange(false);
    case SIGCONT:
      return g_resume.exchange(false);
    case SIGWINCH:
      return g_resize.exchange(false);
    default:
      return false;
  }
}

void StopProcess() {
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);  // the process stops here until SIGCONT
  Catch(SIGTSTP);
}

HostSignalBlock::HostSignalBlock() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

HostSignalBlock::~HostSignalBlock() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace palomire
