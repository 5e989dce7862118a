// The player in a real terminal (a tmux pane) without a display: the
// picture drawn there, and the terminal given back exactly on every way out.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/host_test_support.h"
#include "host/tmux_pane.h"

namespace palomire::testing {
namespace {

constexpr const char* kUpperHalfBlock = "\u2580";

// The pane's script: the player between two `stty -g`, its pid, status and
// (when asked) the next byte read from the terminal, each in a file.
std::string Script(const TempDir& dir, const std::string& file, bool truecolor, bool read_key,
                   const std::string& display = "") {
  std::ostringstream s;
  s << "unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER\n"
    << (display.empty() ? "" : "export DISPLAY=" + display + "\n")
    << (truecolor ? "export COLORTERM=truecolor\n" : "unset COLORTERM\n") << "cd " << dir.path()
    << "\n"
    << "stty -g > before\n"
    << "( echo $BASHPID > pid; exec '" << PALOMIRE_PLAYER_BIN << "' '" << file << "' )\n"
    << "echo $? > status.part\n"
    << "stty -g > after\n"
    << (read_key ? "read -r -n1 -t 5 k; printf '%s' \"$k\" > key\n" : "")
    << "mv status.part status\n"
    << "exec sleep 600\n";
  return s.str();
}

class TerminalTest : public ::testing::Test {
 protected:
  void Start(const std::vector<uint8_t>& animation, bool truecolor = true, bool read_key = false,
             const std::string& display = "") {
    const std::string file = dir_.Write("anim.fli", animation);
    pane_.emplace(dir_, Script(dir_, file, truecolor, read_key, display));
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

enum class Action { kKey, kCtrlC, kSigterm, kSighup };
struct WayOut {
  const char* name;
  Action action;
  int status;
};

class TerminalWayOut : public TerminalTest, public ::testing::WithParamInterface<WayOut> {};

TEST_P(TerminalWayOut, DrawsThePictureAndGivesTheTerminalBack) {
  const WayOut way = GetParam();
  Start(QuadrantAnimation(200), true, way.action == Action::kKey);
  ASSERT_TRUE(Playing()) << pane_->Capture();
  EXPECT_EQ(pane_->Format("#{cursor_flag}"), "0");
  switch (way.action) {
    case Action::kKey:
      pane_->SendKeys("x");
      break;
    case Action::kCtrlC:
      pane_->SendKeys("C-c");
      break;
    case Action::kSigterm:
      kill(PlayerPid(), SIGTERM);
      break;
    case Action::kSighup:
      kill(PlayerPid(), SIGHUP);
      break;
  }
  EXPECT_EQ(Status(), std::optional<int>(way.status));
  ExpectTerminalGivenBack();
  // The key that stopped playback was left for the next program.
  if (way.action == Action::kKey) {
    EXPECT_EQ(ReadFile(dir_.File("key")), "x");
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalWayOut,
                         ::testing::Values(WayOut{"Key", Action::kKey, 0},
                                           WayOut{"CtrlC", Action::kCtrlC, 130},
                                           WayOut{"Sigterm", Action::kSigterm, 143},
                                           WayOut{"Sighup", Action::kSighup, 129}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalTest, FatalErrorLineStandsOnTheClearedMainScreen) {
  Start(QuadrantAnimation(200, /*bad_second_frame=*/true));
  EXPECT_EQ(Status(), std::optional<int>(1));
  ExpectTerminalGivenBack();
  std::istringstream screen(pane_->Capture());
  std::string first_line;
  std::getline(screen, first_line);
  EXPECT_EQ(first_line, "Framehead magic");
}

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

TEST_F(TerminalTest, CtrlZGivesTheTerminalBackAndFgRedraws) {
  // A shell with job control, as a user's is: Ctrl+Z stops the player's job,
  // the shell carries on, and `fg` (once the test says "go") continues it.
  const std::string file = dir_.Write("anim.fli", QuadrantAnimation(200));
  std::ostringstream script;
  script << "set -m\nunset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER\nexport COLORTERM=truecolor\n"
         << "cd " << dir_.path() << "\n"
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
