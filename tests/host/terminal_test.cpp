// The player in a real terminal (a tmux pane): the picture drawn there, the
// terminal given back exactly on every way out, crashes included, and what
// the player prints standing below the terminal's old output.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/host_test_support.h"
#include "host/tmux_pane.h"
#include "host/x_display.h"
#include "support/signal_table.h"

namespace palomire::testing {
namespace {

constexpr const char* kUpperHalfBlock = "\u2580";

// A line that stands on the terminal before the player runs: it must still
// be there, above what the player prints, after every way out.
constexpr const char* kBefore = "typed before palomire";

struct PaneRun {
  std::string program = PALOMIRE_PLAYER_BIN;
  std::vector<std::string> args;
  bool truecolor = true;
  bool read_key = false;  // read the next byte from the terminal after the player
  std::string display;    // DISPLAY for the player; none when empty
};

// The pane's script: a line of output, then the player (or another program)
// between two `stty -g`, its pid, status and (when asked) the next byte read
// from the terminal, each in a file.
std::string Script(const TempDir& dir, const PaneRun& run) {
  std::ostringstream s;
  // The deadly ways out and the crash probe dump no core where dumps are on.
  // A sanitizer's handlers for the crash signals stay out of the way.
  s << "ulimit -c 0\nunset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER\n";
  for (const auto& [name, value] : NoSanitizerSignals())
    s << "export " << name << "='" << value << "'\n";
  s << (run.display.empty() ? "" : "export DISPLAY=" + run.display + "\n")
    << (run.truecolor ? "export COLORTERM=truecolor\n" : "unset COLORTERM\n") << "cd " << dir.path()
    << "\n"
    << "echo '" << kBefore << "'\n"
    << "stty -g > before\n"
    << "( echo $BASHPID > pid; exec '" << run.program << "'";
  for (const std::string& arg : run.args) s << " '" << arg << "'";
  s << " )\n"
    << "echo $? > status.part\n"
    << "stty -g > after\n"
    << (run.read_key ? "read -r -n1 -t 5 k; printf '%s' \"$k\" > key\n" : "")
    << "mv status.part status\n"
    << "exec sleep 600\n";
  return s.str();
}

class TerminalTest : public ::testing::Test {
 protected:
  void Start(const std::vector<uint8_t>& animation, bool truecolor = true, bool read_key = false,
             const std::string& display = "") {
    PaneRun run;
    run.args = {dir_.Write("anim.fli", animation)};
    run.truecolor = truecolor;
    run.read_key = read_key;
    run.display = display;
    StartPlayer(run);
  }

  void StartPlayer(const PaneRun& run) {
    pane_.emplace(dir_, Script(dir_, run));
    ASSERT_TRUE(pane_->ok()) << "tmux did not start";
  }

  bool Playing(const std::string& colour = "48;2;255;0;0") {
    return WaitUntil([&] {
      const std::string screen = pane_->Capture();
      return pane_->Format("#{alternate_on}") == "1" && screen.find(colour) != std::string::npos &&
             screen.find(kUpperHalfBlock) != std::string::npos;
    });
  }

  pid_t PlayerPid() {
    std::string pid;
    WaitUntil([&] { return !(pid = ReadFile(dir_.File("pid"))).empty(); });
    return pid.empty() ? -1 : std::stoi(pid);
  }

  std::optional<int> Status() {
    const std::string path = dir_.File("status");
    if (!WaitUntil([&] { return std::filesystem::exists(path); })) return std::nullopt;
    return std::stoi(ReadFile(path));
  }

  void ExpectTerminalGivenBack() {
    EXPECT_EQ(ReadFile(dir_.File("after")), ReadFile(dir_.File("before")));
    EXPECT_EQ(pane_->Format("#{alternate_on}"), "0");
    EXPECT_EQ(pane_->Format("#{cursor_flag}"), "1");
    EXPECT_NE(pane_->Capture().find(kBefore), std::string::npos) << "the terminal was cleared:\n"
                                                                 << pane_->Capture();
  }

  // `text` stands on the terminal below what was there before the player.
  void ExpectAfterTheOldOutput(const std::string& text) {
    const std::string screen = pane_->Capture();
    const size_t before = screen.find(kBefore);
    ASSERT_NE(before, std::string::npos) << "the terminal was cleared:\n" << screen;
    EXPECT_NE(screen.find(text, before), std::string::npos) << screen;
  }

  // Lines of the pane that hold picture cells, first and last.
  std::pair<int, int> PictureLines() {
    std::istringstream screen(pane_->Capture());
    std::string line;
    int first = -1, last = -1;
    for (int i = 0; std::getline(screen, line); ++i) {
      if (line.find("8;2;") == std::string::npos) continue;
      if (first < 0) first = i;
      last = i;
    }
    return {first, last};
  }

  TempDir dir_;
  std::optional<TmuxPane> pane_;
};

// A way out: keys typed in the pane, or a signal sent to the player.
struct WayOut {
  const char* name;
  const char* keys;  // tmux key names; nullptr: send `signal`
  int signal;
  int status;
};

void PrintTo(const WayOut& way, std::ostream* out) {
  *out << way.name;
}

class TerminalWayOut : public TerminalTest, public ::testing::WithParamInterface<WayOut> {};

TEST_P(TerminalWayOut, DrawsThePictureAndGivesTheTerminalBack) {
  const WayOut way = GetParam();
  const bool key = way.keys != nullptr && std::string(way.keys) == "x";
  Start(QuadrantAnimation(200), true, key);
  ASSERT_TRUE(Playing()) << pane_->Capture();
  EXPECT_EQ(pane_->Format("#{cursor_flag}"), "0");
  if (way.keys != nullptr) {
    pane_->SendKeys(way.keys);
  } else {
    kill(PlayerPid(), way.signal);
  }
  EXPECT_EQ(Status(), std::optional<int>(way.status));
  ExpectTerminalGivenBack();
  // The key that stopped playback was left for the next program.
  if (key) {
    EXPECT_EQ(ReadFile(dir_.File("key")), "x");
  }
}

// Quit signals end playback (status 128 + the signal); deadly ones, sent from
// outside as a crash would raise them, kill the process with the signal
// itself once the terminal is given back.
INSTANTIATE_TEST_SUITE_P(Ways, TerminalWayOut,
                         ::testing::Values(WayOut{"Key", "x", 0, 0}, WayOut{"CtrlC", "C-c", 0, 130},
                                           WayOut{"CtrlBackslash", "C-\\", 0, 131},
                                           WayOut{"Sigterm", nullptr, SIGTERM, 143},
                                           WayOut{"Sighup", nullptr, SIGHUP, 129},
                                           WayOut{"Sigsegv", nullptr, SIGSEGV, 128 + SIGSEGV},
                                           WayOut{"Sigbus", nullptr, SIGBUS, 128 + SIGBUS},
                                           WayOut{"Sigfpe", nullptr, SIGFPE, 128 + SIGFPE},
                                           WayOut{"Sigill", nullptr, SIGILL, 128 + SIGILL},
                                           WayOut{"Sigabrt", nullptr, SIGABRT, 128 + SIGABRT}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the program prints when it is done follows the terminal's old
// output, as any command's does: the modelled text screen is cleared, the
// user's terminal is not.
struct Message {
  const char* name;
  enum Where { kNoArguments, kMissingFile, kTerminal, kWindow } where;
  const char* line;  // the last line printed
  int status;
};

void PrintTo(const Message& message, std::ostream* out) {
  *out << message.name;
}

class TerminalMessage : public TerminalTest, public ::testing::WithParamInterface<Message> {};

TEST_P(TerminalMessage, FollowsWhatStoodOnTheTerminal) {
  const Message message = GetParam();
  PaneRun run;
  std::optional<VirtualDisplay> display;
  switch (message.where) {
    case Message::kNoArguments:
      break;
    case Message::kMissingFile:
      run.args = {dir_.File("missing.fli")};
      break;
    case Message::kTerminal:
      run.args = {dir_.Write("anim.fli", QuadrantAnimation(200, /*bad_second_frame=*/true))};
      break;
    case Message::kWindow:
      display.emplace();
      ASSERT_TRUE(display->ok()) << "Xvfb did not start";
      run.display = display->name();
      // 1.4 s on the first frame: long enough to see that a window shows it.
      run.args = {dir_.Write("anim.fli", QuadrantAnimation(200, /*bad_second_frame=*/true)), "100"};
      break;
  }
  StartPlayer(run);
  if (display) {
    EXPECT_NE(display->FindWindow("anim.fli"), 0u) << "it played in no window";
  }
  EXPECT_EQ(Status(), std::optional<int>(message.status));
  ExpectTerminalGivenBack();
  ExpectAfterTheOldOutput("\n" + std::string(message.line) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Exits, TerminalMessage,
    ::testing::Values(Message{"UsageScreen", Message::kNoArguments,
                              "Usage: PALOMIRE <filename> [speed (0-256)]", 0},
                      Message{"MissingFile", Message::kMissingFile, "File not found", 1},
                      Message{"BadFrameInTheTerminal", Message::kTerminal, "Framehead magic", 1},
                      Message{"BadFrameInAWindow", Message::kWindow, "Framehead magic", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A real fault, or an exception that escapes a thread, in a program that
// took the terminal as the player does: the terminal is given back before the
// process dies of the signal, and std::terminate's message stands on the
// user's screen.
struct Crash {
  const char* how;
  int signal;
  const char* message;
};

void PrintTo(const Crash& crash, std::ostream* out) {
  *out << crash.how;
}

class TerminalCrash : public TerminalTest, public ::testing::WithParamInterface<Crash> {};

TEST_P(TerminalCrash, GivesTheTerminalBackBeforeItDies) {
  const Crash crash = GetParam();
  PaneRun run;
  run.program = PALOMIRE_CRASH_PROBE_BIN;
  run.args = {crash.how};
  StartPlayer(run);
  EXPECT_EQ(Status(), std::optional<int>(128 + crash.signal));
  ExpectTerminalGivenBack();
  if (*crash.message != '\0') ExpectAfterTheOldOutput(crash.message);
}

INSTANTIATE_TEST_SUITE_P(Probe, TerminalCrash,
                         ::testing::Values(Crash{"segv", SIGSEGV, ""}, Crash{"abort", SIGABRT, ""},
                                           Crash{"throw", SIGABRT, "thrown on the host thread"},
                                           Crash{"throw-in-thread", SIGABRT,
                                                 "thrown on another thread"}),
                         [](const auto& info) {
                           std::string name = info.param.how;
                           std::erase(name, '-');
                           return name;
                         });

TEST_F(TerminalTest, Uses256ColoursUnlessTheTerminalSaysTruecolor) {
  Start(QuadrantAnimation(200), /*truecolor=*/false);
  ASSERT_TRUE(Playing("48;5;196")) << pane_->Capture();  // red in the 6x6x6 cube
  EXPECT_EQ(pane_->Capture().find("8;2;"), std::string::npos);
  kill(PlayerPid(), SIGTERM);
  EXPECT_EQ(Status(), std::optional<int>(143));
}

TEST_F(TerminalTest, ADisplayThatCannotBeOpenedFallsBackToTheTerminal) {
  Start(QuadrantAnimation(200), true, false, ":65000");
  ASSERT_TRUE(Playing()) << pane_->Capture();
  kill(PlayerPid(), SIGTERM);
  EXPECT_EQ(Status(), std::optional<int>(143));
  ExpectTerminalGivenBack();
}

TEST_F(TerminalTest, RefitsThePictureWhenTheTerminalIsResized) {
  Start(QuadrantAnimation(200));
  ASSERT_TRUE(Playing());
  // 100x40: 100 cells wide, 38 high (4:3 in half-block pixels), from line 1.
  EXPECT_EQ(PictureLines(), std::make_pair(1, 38));
  pane_->Resize(60, 30);
  // 60x30: 60 wide, 23 high, from line 3.
  EXPECT_TRUE(WaitUntil([&] { return PictureLines() == std::make_pair(3, 25); }))
      << pane_->Capture();
  kill(PlayerPid(), SIGTERM);
  EXPECT_EQ(Status(), std::optional<int>(143));
}

// With --any-size a picture of its own size is fitted at its own aspect: a
// 4:1 picture on 13 lines in the middle of the pane, a 640x480 one (larger
// than any VGA picture) at 4:3 as the DOS sizes are.
TEST_F(TerminalTest, FitsAPictureOfItsOwnSizeAtItsAspect) {
  const struct {
    int width, height;
    std::pair<int, int> lines;
  } cases[] = {{400, 100, {13, 25}}, {640, 480, {1, 38}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    PaneRun run;
    run.args = {dir_.Write("own.flc", OwnSizeQuadrants(c.width, c.height)), "--any-size"};
    StartPlayer(run);
    EXPECT_TRUE(WaitUntil([&] { return PictureLines() == c.lines; })) << pane_->Capture();
    kill(PlayerPid(), SIGTERM);
    EXPECT_EQ(Status(), std::optional<int>(143));
    ExpectTerminalGivenBack();
    pane_.reset();
    std::filesystem::remove(dir_.File("status"));
    std::filesystem::remove(dir_.File("pid"));
  }
}

TEST_F(TerminalTest, CtrlZGivesTheTerminalBackAndFgRedraws) {
  // A shell with job control, as a user's is: Ctrl+Z stops the player's job,
  // the shell carries on, and `fg` (once the test says "go") continues it.
  const std::string file = dir_.Write("anim.fli", QuadrantAnimation(200));
  std::ostringstream script;
  script << "set -m\nunset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER\nexport COLORTERM=truecolor\n"
         << "cd " << dir_.path() << "\n"
         << "echo '" << kBefore << "'\n"
         << "stty -g > before\n"
         << "( echo $BASHPID > pid; exec '" << PALOMIRE_PLAYER_BIN << "' '" << file << "' )\n"
         << "stty -g > stopped\n"
         << "while [ ! -e go ]; do sleep 0.05; done\n"
         << "fg\necho $? > status.part\nstty -g > after\n"
         << "read -r -n1 -t 5 k; printf '%s' \"$k\" > key\nmv status.part status\nexec sleep 600\n";
  pane_.emplace(dir_, script.str());
  ASSERT_TRUE(pane_->ok());
  ASSERT_TRUE(Playing());
  pane_->SendKeys("C-z");
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir_.File("stopped")); }))
      << "Ctrl+Z did not stop the player";
  EXPECT_EQ(ReadFile(dir_.File("stopped")), ReadFile(dir_.File("before")));
  EXPECT_EQ(pane_->Format("#{alternate_on}"), "0");
  EXPECT_EQ(pane_->Format("#{cursor_flag}"), "1");

  dir_.Write("go", {});
  ASSERT_TRUE(Playing()) << "not redrawn after fg";
  EXPECT_EQ(pane_->Format("#{cursor_flag}"), "0");
  pane_->SendKeys("x");
  EXPECT_EQ(Status(), std::optional<int>(0));
  ExpectTerminalGivenBack();
  EXPECT_EQ(ReadFile(dir_.File("key")), "x");
}

}  // namespace
}  // namespace palomire::testing
