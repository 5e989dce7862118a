// The player on a terminal and the signals that end it: every one of them
// gives the terminal back, a second quit signal ends it whatever it is
// doing, an ignored one stays ignored, and a terminal that cannot show
// pictures is no place to draw.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>

#include "host/host_test_support.h"
#include "host/pty_player.h"
#include "support/signal_table.h"

namespace palomire::testing {
namespace {

constexpr const char* kTakeScreen = "\x1b[?1049h";
constexpr const char* kGiveBackScreen = "\x1b[?1049l";
constexpr const char* kRed = "48;2;255;0;0";

// The player on `file`, with no display, on a terminal that shows 24-bit
// colour.
PtyProgram::Options PlayerOn(const std::string& file, bool ends_at_once = false) {
  PtyProgram::Options options;
  options.argv = {PALOMIRE_PLAYER_BIN, file};
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  options.set_env = {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}};
  for (const auto& variable : NoSanitizerSignals(ends_at_once)) options.set_env.push_back(variable);
  return options;
}

// The end of what the player wrote, for a failure's message.
std::string Tail(const PtyProgram& player) {
  const std::string& out = player.output();
  return out.substr(out.size() > 300 ? out.size() - 300 : 0);
}

// Waits until the player has taken the terminal and drawn the picture
// (`colour`, a cell background).
void ExpectPlaying(PtyProgram& player, const std::string& colour = kRed) {
  ASSERT_TRUE(player.ok());
  ASSERT_TRUE(player.ReadUntil(kTakeScreen)) << Tail(player);
  ASSERT_TRUE(player.ReadUntil(colour, player.output().find(kTakeScreen))) << Tail(player);
}

// Whether `signal` waits to be delivered to process `pid` (from /proc): two
// of one kind sent while the first waits would be one.
bool Pending(pid_t pid, int signal) {
  std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("ShdPnd:", 0) != 0) continue;
    return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
  }
  return false;
}

void ExpectTerminalGivenBack(const PtyProgram& player) {
  EXPECT_TRUE(SameModes(player.Modes(), player.modes_before()));
  const std::string& out = player.output();
  EXPECT_NE(out.find(kGiveBackScreen, out.rfind(kTakeScreen)), std::string::npos)
      << "the alternate screen is still on";
}

// The quit signals end playback with status 128 + the signal; every other
// one ends the process with the signal itself once the terminal is given back.
class PlayerEndedBy : public ::testing::TestWithParam<EndingSignal> {};

TEST_P(PlayerEndedBy, GivesTheTerminalBack) {
  const EndingSignal e = GetParam();
  TempDir dir;
  PtyProgram player(PlayerOn(dir.Write("a.fli", QuadrantAnimation(200))));
  ExpectPlaying(player);
  kill(player.pid(), e.signal);
  EXPECT_EQ(player.Wait(), std::optional<int>(128 + e.signal));
  EXPECT_EQ(player.killed_by(), e.quits ? 0 : e.signal);
  ExpectTerminalGivenBack(player);
}

INSTANTIATE_TEST_SUITE_P(Signals, PlayerEndedBy, ::testing::ValuesIn(EndingSignalsOfSignal7()),
                         [](const auto& info) { return std::string(info.param.name); });

// A terminal that takes no more output (Ctrl+S) holds the player in a
// write: the first SIGTERM cannot be answered, the second ends it at once,
// with the terminal's modes given back.
TEST(QuitSignal, TheSecondEndsThePlayerStuckInAWrite) {
  PtyProgram player(PlayerOn(std::string(PALOMIRE_SOURCE_DIR) + "/samples/demo.fli", true));
  ExpectPlaying(player, "48;2;");
  player.StopOutput(true);
  kill(player.pid(), SIGTERM);
  ASSERT_TRUE(WaitUntil([&] { return !Pending(player.pid(), SIGTERM); }));
  kill(player.pid(), SIGTERM);
  EXPECT_EQ(player.Wait(), std::optional<int>(143));
  EXPECT_EQ(player.killed_by(), 0);
  EXPECT_TRUE(SameModes(player.Modes(), player.modes_before()));
  player.StopOutput(false);
}

// Under nohup SIGHUP is ignored and stays so: once it is sent (and would
// have been taken), a key still ends playback, with status 0 and not 129.
TEST(IgnoredSignal, StaysIgnored) {
  TempDir dir;
  PtyProgram::Options options = PlayerOn(dir.Write("a.fli", QuadrantAnimation(200)));
  options.ignored_signals = {SIGHUP};
  PtyProgram player(options);
  ExpectPlaying(player);
  kill(player.pid(), SIGHUP);
  ASSERT_TRUE(WaitUntil([&] { return !Pending(player.pid(), SIGHUP); }));
  player.Type("x");
  EXPECT_EQ(player.Wait(), std::optional<int>(0));
  ExpectTerminalGivenBack(player);
}

// TERM=dumb, or no TERM at all: no cursor addressing, no colours. As with
// neither a display nor a terminal: one line on the error output, status 1,
// and nothing written to the terminal but that line.
TEST(DumbTerminal, IsNowhereToShowThePicture) {
  for (const char* term : std::initializer_list<const char*>{"dumb", "", nullptr}) {
    SCOPED_TRACE(term == nullptr ? "no TERM" : term);
    TempDir dir;
    PtyProgram::Options options = PlayerOn(dir.Write("a.fli", QuadrantAnimation(200)));
    options.set_env.erase(options.set_env.begin());  // TERM
    if (term != nullptr) {
      options.set_env.push_back({"TERM", term});
    } else {
      options.unset_env.push_back("TERM");
    }
    PtyProgram player(options);
    ASSERT_TRUE(player.ok());
    EXPECT_EQ(player.Wait(), std::optional<int>(1));
    const std::string& out = player.output();
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << Tail(player);
    EXPECT_NE(out.find("nowhere to show the picture"), std::string::npos) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;  // one line ("\r\n" on a terminal)
    EXPECT_TRUE(SameModes(player.Modes(), player.modes_before()));
  }
}

// A file that cannot seek is played as a file: the picture from a pipe
// (the shell's <(...)), and a key ends it as it ends any playback.
TEST(PipedFile, PlaysAsAFile) {
  TempDir dir;
  const std::string file = dir.Write("a.fli", QuadrantAnimation(200));
  PtyProgram::Options options = PlayerOn(file);
  options.argv = {"/bin/bash", "-c", "exec \"$0\" <(cat \"$1\")", PALOMIRE_PLAYER_BIN, file};
  PtyProgram player(options);
  ExpectPlaying(player);
  player.Type("x");
  EXPECT_EQ(player.Wait(), std::optional<int>(0)) << player.output();
  ExpectTerminalGivenBack(player);
}

}  // namespace
}  // namespace palomire::testing
