// Which signals end the process, and what is done with the actions found
// for them: asked of the kernel itself, one child process per signal.
#include "os/ending_signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>

namespace palomire {
namespace {

// What the default action of `signal` does to a process, tried in a child:
// true when it ends the process, false when it is ignored or stops it.
bool DefaultActionEnds(int signal) {
  const pid_t child = fork();
  if (child == 0) {
    std::signal(signal, SIG_DFL);
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_UNBLOCK, &all, nullptr);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    raise(signal);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

TEST(EndingSignals, AreTheSignalsWhoseDefaultActionEndsTheProcess) {
  const std::span<const int> listed = EndingSignals();
  const std::set<int> set(listed.begin(), listed.end());
  EXPECT_EQ(set.size(), listed.size()) << "a signal listed twice";
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    // SIGKILL and SIGSTOP cannot be caught; the C library keeps the
    // real-time signals below SIGRTMIN for itself.
    if (signal == SIGKILL || signal == SIGSTOP || (signal > 31 && signal < SIGRTMIN)) continue;
    EXPECT_EQ(set.count(signal) == 1, DefaultActionEnds(signal)) << strsignal(signal);
  }
}

bool Ignored(int signal) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler == SIG_IGN;
}

void Handler(int) {}
void ExitWith77(int) {
  _exit(77);
}

TEST(SavedSignalActions, AnIgnoredSignalStaysIgnoredAndTheOthersAreGivenBack) {
  std::signal(SIGUSR1, SIG_IGN);
  std::signal(SIGUSR2, &Handler);
  SavedSignalActions saved;
  EXPECT_FALSE(saved.Catch(SIGUSR1, &ExitWith77));
  EXPECT_TRUE(Ignored(SIGUSR1));
  EXPECT_TRUE(saved.Catch(SIGUSR2, &ExitWith77));
  EXPECT_TRUE(saved.Catch(SIGUSR2, &ExitWith77));  // again: the first saved action stays
  saved.RestoreAll();
  EXPECT_TRUE(Ignored(SIGUSR1));
  struct sigaction now {};
  sigaction(SIGUSR2, nullptr, &now);
  EXPECT_EQ(now.sa_handler, &Handler);
  std::signal(SIGUSR1, SIG_DFL);
  std::signal(SIGUSR2, SIG_DFL);
}

// The action passed on to is the one found, not the default.
SavedSignalActions g_saved;
void PassOnUsr1(int signal) {
  g_saved.PassOn(signal);
}

TEST(SavedSignalActionsDeathTest, PassOnTakesTheActionThatWasThere) {
  EXPECT_EXIT(
      {
        std::signal(SIGUSR1, &ExitWith77);
        g_saved.Catch(SIGUSR1, &PassOnUsr1);
        raise(SIGUSR1);
        _exit(1);
      },
      ::testing::ExitedWithCode(77), "");
  EXPECT_EXIT(
      {
        std::signal(SIGUSR1, SIG_DFL);
        g_saved.Catch(SIGUSR1, &PassOnUsr1);
        raise(SIGUSR1);
        _exit(1);
      },
      ::testing::KilledBySignal(SIGUSR1), "");
}

}  // namespace
}  // namespace palomire
