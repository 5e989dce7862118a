// The player in a shell with job control (a tmux pane): stopped with Ctrl+Z,
// it is ended by `kill %1` or continued in the background with `bg`, and in
// neither case stops itself again for touching a terminal that is no longer
// its own.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "host/host_test_support.h"
#include "host/tmux_pane.h"
#include "support/signal_table.h"

namespace palomire::testing {
namespace {

struct JobCase {
  const char* name;
  bool controls;  // palomire --controls
  bool sigstop;   // stopped by SIGSTOP from outside, not by Ctrl+Z
  int signal;     // 0: `kill %1`; else `bg`, then this signal to the player
  int status;     // what `wait` says of the job
};

void PrintTo(const JobCase& c, std::ostream* out) {
  *out << c.name;
}

// The state letter of process `pid` (R, S, T, ...), or 0 once it is gone.
char ProcessState(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = stat.rfind(')');
  return paren == std::string::npos || paren + 2 >= stat.size() ? 0 : stat[paren + 2];
}

class JobControl : public ::testing::TestWithParam<JobCase> {};

TEST_P(JobControl, AStoppedPlayerEndsAndIsNeverStoppedAgain) {
  const JobCase c = GetParam();
  TempDir dir;
  std::ostringstream script;
  script << "ulimit -c 0\nunset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER\n";
  for (const auto& [name, value] : NoSanitizerSignals()) {
    script << "export " << name << "='" << value << "'\n";
  }
  script << "export COLORTERM=truecolor PS1='$ ' HISTFILE=/dev/null\ncd " << dir.path() << "\n"
         << "exec bash --norc --noprofile -i\n";
  TmuxPane pane(dir, script.str());
  ASSERT_TRUE(pane.ok()) << "tmux did not start";
  ASSERT_TRUE(WaitUntil([&] { return pane.Capture().find('$') != std::string::npos; }));
  pane.SendKeys(std::string("( echo $BASHPID > pid; exec '") + PALOMIRE_PLAYER_BIN + "'" +
                (c.controls ? " --controls" : "") + " '" + PALOMIRE_SOURCE_DIR +
                "/samples/demo.fli' )");
  pane.SendKeys("Enter");
  ASSERT_TRUE(WaitUntil([&] {
    return pane.Format("#{alternate_on}") == "1" &&
           pane.Capture().find("8;2;") != std::string::npos;
  })) << "not playing:\n"
      << pane.Capture();
  std::string pid_text;
  ASSERT_TRUE(WaitUntil([&] { return !(pid_text = ReadFile(dir.File("pid"))).empty(); }));
  const pid_t pid = std::stoi(pid_text);
  if (c.sigstop) {
    kill(pid, SIGSTOP);
  } else {
    pane.SendKeys("C-z");
  }
  ASSERT_TRUE(WaitUntil([&] { return pane.Capture().find("Stopped") != std::string::npos; }))
      << "the player was not stopped:\n"
      << pane.Capture();
  if (!c.sigstop) {
    EXPECT_EQ(pane.Format("#{alternate_on}"), "0");
  }

  const std::string status_path = dir.File("status");
  if (c.signal != 0) {
    pane.SendKeys("bg %1; wait -f %1; echo $? > status; jobs > jobs");
    pane.SendKeys("Enter");
    // Continued in the background, it plays on without the terminal: it
    // sleeps in its loop, and is not stopped again (`wait` would return).
    ASSERT_TRUE(WaitUntil(
        [&] { return ProcessState(pid) == 'S' || std::filesystem::exists(status_path); }));
    EXPECT_FALSE(std::filesystem::exists(status_path))
        << "stopped again in the background: " << ReadFile(status_path);
    kill(pid, c.signal);
  } else {
    // `kill %1` leaves the job marked stopped until the shell hears of the
    // continue, and `wait` says so at once (148, SIGTSTP's): it asks again.
    pane.SendKeys(
        "kill %1; s=$EPOCHREALTIME; while wait -f %1 2>/dev/null; r=$?; [ $r = 148 ]; do :; done; "
        "e=$EPOCHREALTIME; echo \"$r $s $e\" > status.part; mv status.part status; jobs > jobs");
    pane.SendKeys("Enter");
  }
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir.File("jobs")); }))
      << "the player did not end:\n"
      << pane.Capture();
  std::istringstream status(ReadFile(status_path));
  int code = -1;
  double killed_at = 0, ended_at = 0;
  status >> code >> killed_at >> ended_at;
  EXPECT_EQ(code, c.status) << pane.Capture();
  if (c.signal == 0) {
    EXPECT_LT(ended_at - killed_at, 1.0) << "seconds from kill to its end";
  }
  EXPECT_EQ(ReadFile(dir.File("jobs")).find("Stopped"), std::string::npos)
      << ReadFile(dir.File("jobs"));
}

// A crash signal in the background, while the terminal was taken (SIGSTOP
// gave the process no chance to give it back), leaves the terminal to the
// shell: the process dies of it instead of stopping in its handler.
INSTANTIATE_TEST_SUITE_P(Jobs, JobControl,
                         ::testing::Values(JobCase{"Kill", false, false, 0, 143},
                                           JobCase{"ControlsKill", true, false, 0, 143},
                                           JobCase{"BgThenTerm", false, false, SIGTERM, 143},
                                           JobCase{"ControlsBgThenTerm", true, false, SIGTERM, 143},
                                           JobCase{"SigstopBgThenSegv", false, true, SIGSEGV,
                                                   128 + SIGSEGV}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace palomire::testing
