#include "desktop/host_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "desktop/terminal_owner.h"
#include "desktop/write_all.h"
#include "os/ending_signals.h"

namespace palomire {

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "signal handlers need lock-free flags");

std::atomic<int> g_quit{0};
std::atomic<int> g_quit_count{0};  // never reset: the second one ends the process
std::atomic<bool> g_suspend{false};
std::atomic<bool> g_resume{false};
std::atomic<bool> g_resize{false};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};

// What the process did with each signal before the host caught it: the
// host's own signals, and the others that end the process.
SavedSignalActions g_host_saved;
SavedSignalActions g_deadly_saved;

// The longest a give-back waits for a terminal that takes no output (stopped
// with Ctrl+S, say) before the process goes on dying without it.
constexpr int kGiveBackPatienceMs = 500;

void GiveBackForCrash();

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
      // A second quit: the first is taking too long (a system call that
      // does not return, a terminal that takes no output). End now.
      if (g_quit_count.fetch_add(1) > 0) {
        GiveBackForCrash();
        _exit(128 + signal);
      }
      int none = 0;
      g_quit.compare_exchange_strong(none, signal);
      break;
    }
  }
}

void Catch(int signal) {
  g_host_saved.Catch(signal, &OnSignal);  // no SA_RESTART: a wait in the loop wakes up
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
// give-back short. A process in the background leaves the terminal to the
// one in the foreground, and is not stopped for touching it.
void GiveBackForCrash() {
  int state = kSet;
  if (g_crash_state.compare_exchange_strong(state, kGivingBack, std::memory_order_acquire)) {
    if (InForeground(g_crash.fd)) {
      TtouBlocked blocked;
      WriteAll(STDOUT_FILENO, g_crash.bytes, g_crash.size, kGiveBackPatienceMs);
      tcsetattr(g_crash.fd, TCSANOW, &g_crash.modes);
    }
    g_crash_state.store(kGivenBack, std::memory_order_release);
  } else {
    while (state == kGivingBack) state = g_crash_state.load(std::memory_order_acquire);
  }
}

void OnDeadlySignal(int signal) {
  const int saved_errno = errno;
  GiveBackForCrash();
  // Blocked while this handler runs: delivered, with the action the process
  // had for it, as it returns. A fault that would come again dies the same way.
  g_deadly_saved.PassOn(signal);
  errno = saved_errno;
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
  // Another deadly signal waits for the handler: the give-back is never
  // interrupted by one that would wait for it to end.
  sigset_t mask;
  sigemptyset(&mask);
  for (int signal : EndingSignals()) sigaddset(&mask, signal);
  for (int signal : EndingSignals()) g_deadly_saved.Catch(signal, &OnDeadlySignal, mask);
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
  g_host_saved.Catch(SIGTSTP, &OnSignal);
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
