// The player started with no display: what it prints where, and its status.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "host/host_test_support.h"
#include "support/signal_table.h"

namespace palomire::testing {
namespace {

struct Headless {
  std::string out, err;
  std::optional<int> status;
};

// Runs the player with neither a display nor a terminal (output to files).
Headless RunHeadless(const TempDir& dir, std::vector<std::string> args,
                     std::vector<std::pair<std::string, std::string>> env = {}) {
  Child::Options options;
  options.argv = {PALOMIRE_PLAYER_BIN};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  options.set_env = std::move(env);
  options.stdout_path = dir.File("out");
  options.stderr_path = dir.File("err");
  Child child(options);
  Headless result;
  result.status = child.Wait();
  result.out = ReadFile(dir.File("out"));
  result.err = ReadFile(dir.File("err"));
  return result;
}

TEST(NoDisplay, NowhereToShowThePictureIsOneLineAndStatus1) {
  // No display named, and one named that cannot be opened.
  for (const auto& env :
       std::vector<std::vector<std::pair<std::string, std::string>>>{{}, {{"DISPLAY", ":65000"}}}) {
    TempDir dir;
    const Headless run = RunHeadless(dir, {dir.Write("a.fli", QuadrantAnimation(200))}, env);
    EXPECT_EQ(run.status, std::optional<int>(1));
    EXPECT_EQ(run.out, "");
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_NE(run.err.find("nowhere to show the picture"), std::string::npos) << run.err;
  }
}

TEST(NoDisplay, UsageAndEarlyMessagesNeedNoDisplayAndClearNothing) {
  TempDir dir;
  const Headless usage = RunHeadless(dir, {});
  EXPECT_EQ(usage.status, std::optional<int>(0));
  EXPECT_NE(usage.out.find("Usage: PALOMIRE <filename> [speed (0-256)]"), std::string::npos);
  EXPECT_EQ(usage.out.find('\x1b'), std::string::npos) << "a screen clear went to a file";
  EXPECT_EQ(usage.err, "");

  // The program's line, then palomire's naming the file and why.
  const Headless missing = RunHeadless(dir, {dir.File("missing.fli")});
  EXPECT_EQ(missing.status, std::optional<int>(1));
  EXPECT_EQ(missing.out + missing.err, "File not found\npalomire: " + dir.File("missing.fli") +
                                           ": No such file or directory\n");
}

TEST(NoDisplay, SdlVideoDriverVariableLetsItPlayHeadless) {
  // With SDL's dummy driver the first frame plays and the broken second one
  // ends it with its own message, not with "nowhere to show".
  TempDir dir;
  const std::string file = dir.Write("a.fli", QuadrantAnimation(200, true));
  const Headless run = RunHeadless(dir, {file}, {{"SDL_VIDEODRIVER", "dummy"}});
  EXPECT_EQ(run.status, std::optional<int>(1));
  EXPECT_EQ(run.out + run.err, BrokenFrameLines(file));
}

// After the run, one line on stderr says how arguments that look meant
// otherwise were taken; the program's own line and status stay as they are.
// The first frame plays, the broken second one ends the run with status 1.
TEST(NoDisplay, ArgumentsTakenOtherwiseGetANoticeAfterTheRun) {
  const struct {
    std::vector<std::string> after_file;
    std::string notice;
  } cases[] = {
      {{"abc"}, "palomire: speed \"abc\" is not a number; played with no delay\n"},
      // After "--" an option word is a word like any other.
      {{"--", "--help"}, "palomire: speed \"--help\" is not a number; played with no delay\n"},
      {{"10", "b.flc"},
       "palomire: only FILE [SPEED] is read: \"10\" and \"b.flc\" ignored; played at the "
       "file's own speed\n"},
      {{"10"}, ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string file = dir.Write("a.fli", QuadrantAnimation(200, true));
    std::vector<std::string> args = c.after_file;
    const bool dashes = !args.empty() && args[0] == "--";
    args.insert(args.begin() + (dashes ? 1 : 0), file);
    const Headless run = RunHeadless(dir, args, {{"SDL_VIDEODRIVER", "dummy"}});
    EXPECT_EQ(run.status, std::optional<int>(1)) << c.after_file[0];
    EXPECT_EQ(run.out + run.err, BrokenFrameLines(file) + c.notice);
  }
  // A file the program refuses before it reads the speed, or one with nowhere
  // to be shown, gets no notice: nothing played.
  TempDir dir;
  const Headless missing = RunHeadless(dir, {dir.File("missing.fli"), "abc"});
  EXPECT_EQ(missing.out + missing.err, "File not found\npalomire: " + dir.File("missing.fli") +
                                           ": No such file or directory\n");
  const Headless nowhere = RunHeadless(dir, {dir.Write("a.fli", QuadrantAnimation(200)), "abc"});
  EXPECT_EQ(nowhere.status, std::optional<int>(1));
  EXPECT_EQ(nowhere.err.find("palomire: speed"), std::string::npos) << nowhere.err;
  EXPECT_NE(nowhere.err.find("nowhere to show the picture"), std::string::npos) << nowhere.err;
}

TEST(NoDisplay, QuitSignalsEndItAndDeadlyOnesKillItWithTheSignal) {
  // SIGQUIT quits as SIGTERM does: no core, status 131. A deadly signal, once
  // the terminal would be given back, ends the process with the signal
  // itself, so the status (and a core dump, where they are kept) stays true.
  struct Case {
    int signal;
    int killed_by;
  };
  for (const Case c : {Case{SIGQUIT, 0}, Case{SIGSEGV, SIGSEGV}, Case{SIGBUS, SIGBUS},
                       Case{SIGFPE, SIGFPE}, Case{SIGILL, SIGILL}, Case{SIGABRT, SIGABRT}}) {
    TempDir dir;
    Child::Options options;
    options.argv = {PALOMIRE_PLAYER_BIN, dir.Write("a.fli", QuadrantAnimation(200))};
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.set_env = NoSanitizerSignals();
    options.set_env.push_back({"SDL_VIDEODRIVER", "dummy"});
    Child child(options);
    // SIGWINCH is the player's own, caught after the deadly signals (a
    // sanitizer catches some of those from the start).
    ASSERT_TRUE(WaitUntil([&] { return Catches(child.pid(), PALOMIRE_PLAYER_BIN, SIGWINCH); }))
        << c.signal;
    kill(child.pid(), c.signal);
    EXPECT_EQ(child.Wait(), std::optional<int>(128 + c.signal));
    EXPECT_EQ(child.killed_by(), c.killed_by) << c.signal;
  }
}

// A FIFO that nobody writes to: the open waits for a writer, and a quit
// signal still ends the player at once, as it ends playback.
TEST(NoDisplay, AQuitSignalEndsTheWaitForAFifosWriter) {
  TempDir dir;
  const std::string fifo = dir.File("anim.fli");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Child::Options options;
  options.argv = {PALOMIRE_PLAYER_BIN, fifo};
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.set_env = {{"SDL_VIDEODRIVER", "dummy"}};
  options.stderr_path = dir.File("err");
  Child child(options);
  ASSERT_TRUE(WaitUntil([&] { return Catches(child.pid(), PALOMIRE_PLAYER_BIN, SIGWINCH); }));
  kill(child.pid(), SIGTERM);
  EXPECT_EQ(child.Wait(), std::optional<int>(143));
  EXPECT_EQ(child.killed_by(), 0);
  EXPECT_EQ(ReadFile(dir.File("err")), "");
}

}  // namespace
}  // namespace palomire::testing
