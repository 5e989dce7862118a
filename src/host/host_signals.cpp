#include "host/host_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "host/write_all.h"

namespace palomire {

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "signal handlers need lock-free flags");

std::atomic<int> g_quit{0};
std::atomic<bool> g_suspend{false};
std::atomic<bool> g_resume{false};
std::atomic<bool> g_resize{false};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kDeadlySignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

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

// The terminal to give back when the process dies. The record is written
// only while the state is kNothing, by the host thread; a handler on any
// thread reads it once it saw kSet.
enum CrashState : int { kNothing, kSet, kGivingBack, kGivenBack };
std::atomic<int> g_crash_state{kNothing};
struct CrashGiveBack {
  int fd = -1;
  termios modes{};
  const char* bytes = "";
  size_t size = 0;
} g_crash;
std::terminate_handler g_previous_terminate = nullptr;

// Async-signal-safe. The first thread that gets here gives the terminal back;
// one that comes while it does waits, so that its own death does not cut the
// give-back short.
void GiveBackForCrash() {
  int state = kSet;
  if (g_crash_state.compare_exchange_strong(state, kGivingBack, std::memory_order_acquire)) {
    WriteAll(STDOUT_FILENO, g_crash.bytes, g_crash.size);
    tcsetattr(g_crash.fd, TCSANOW, &g_crash.modes);
    g_crash_state.store(kGivenBack, std::memory_order_release);
  } else {
    while (state == kGivingBack) state = g_crash_state.load(std::memory_order_acquire);
  }
}

void OnDeadlySignal(int signal) {
  const int saved_errno = errno;
  GiveBackForCrash();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  errno = saved_errno;
  // Blocked while this handler runs: delivered, with the default action, as
  // it returns. A fault that would come again dies the same way.
  raise(signal);
}

void OnTerminate() {
  GiveBackForCrash();
  if (g_previous_terminate != nullptr) g_previous_terminate();  // its message, then abort()
  std::abort();
}

}  // namespace

void CatchHostSignals() {
  for (int signal : kSignals) Catch(signal);
}

void CatchDeadlySignals() {
  struct sigaction action {};
  action.sa_handler = &OnDeadlySignal;
  sigemptyset(&action.sa_mask);
  // Another deadly signal waits for the handler: the give-back is never
  // interrupted by one that would wait for it to end.
  for (int signal : kDeadlySignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kDeadlySignals) sigaction(signal, &action, nullptr);
  if (g_previous_terminate == nullptr) g_previous_terminate = std::set_terminate(&OnTerminate);
}

void SetCrashGiveBack(int fd, const termios& modes, const char* bytes) {
  // Back to kNothing before the record changes, in one step: a handler that
  // took the record meanwhile keeps it whole, and the process is going down.
  int state = g_crash_state.load(std::memory_order_relaxed);
  do {
    if (state >= kGivingBack) return;
  } while (!g_crash_state.compare_exchange_weak(state, kNothing, std::memory_order_relaxed));
  g_crash.fd = fd;
  g_crash.modes = modes;
  g_crash.bytes = bytes;
  g_crash.size = std::strlen(bytes);
  g_crash_state.store(kSet, std::memory_order_release);
}

void ClearCrashGiveBack() {
  int state = kSet;
  g_crash_state.compare_exchange_strong(state, kNothing, std::memory_order_relaxed);
}

bool GivenBackForCrash() {
  return g_crash_state.load(std::memory_order_acquire) >= kGivingBack;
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
