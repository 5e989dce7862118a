// palomire --controls in a real terminal (a tmux pane), driven by
// send-keys: the keys are the host's, the info line stands below the
// picture.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

#include "host/colour_frames.h"
#include "host/host_test_support.h"
#include "host/process_usage.h"
#include "host/tmux_pane.h"
#include "terminal/terminal_cells.h"

namespace palomire::testing {
namespace {

std::string Escape(uint32_t rgb) {
  return "8;2;" + std::to_string(rgb >> 16) + ";" + std::to_string((rgb >> 8) & 0xFF) + ";" +
         std::to_string(rgb & 0xFF) + "m";
}

class ControlsTerminal : public ::testing::Test {
 protected:
  void Start() {
    std::ostringstream s;
    s << "unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER\nexport COLORTERM=truecolor\n"
      << "cd " << dir_.path() << "\n"
      << "( echo $BASHPID > pid; exec '" << PALOMIRE_PLAYER_BIN << "' --controls '"
      << dir_.Write("colours.flc", ColourFrames(5)) << "' )\n"
      << "echo $? > status.part\nmv status.part status\nexec sleep 600\n";
    pane_.emplace(dir_, s.str(), 120, 40);  // wider than the picture
    ASSERT_TRUE(pane_->ok()) << "tmux did not start";
    ASSERT_TRUE(WaitUntil([&] { return FrameShown() != 0; })) << pane_->Capture();
    std::string pid;
    ASSERT_TRUE(WaitUntil([&] { return !(pid = ReadFile(dir_.File("pid"))).empty(); }));
    pid_ = std::stoi(pid);
  }

  // The frame whose colour the pane shows, when it shows one alone.
  int FrameShown() {
    const std::string screen = pane_->Capture();
    int shown = 0;
    for (int k = 1; k <= kColourFrames; ++k) {
      if (screen.find(Escape(kFrameColours[k - 1])) == std::string::npos) continue;
      if (shown != 0) return 0;
      shown = k;
    }
    return shown;
  }

  int Still() {
    return StillFrame([&] { return FrameShown(); });
  }

  bool Shows(int frame) {
    return WaitUntil([&] { return FrameShown() == frame; });
  }

  std::optional<int> Status() {
    const std::string path = dir_.File("status");
    if (!WaitUntil([&] { return std::filesystem::exists(path); })) return std::nullopt;
    return std::stoi(ReadFile(path));
  }

  TempDir dir_;
  std::optional<TmuxPane> pane_;
  pid_t pid_ = -1;
};

TEST_F(ControlsTerminal, KeysPauseStepShowTheInfoLineAndQuit) {
  Start();
  pane_->SendKeys("x");  // no control: ignored, and the program never sees it
  pane_->SendKeys("Space");
  const int frame = Still();
  ASSERT_NE(frame, 0) << "the pause did not hold the picture";
  const ProcessUsage before = UsageOf(pid_);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const ProcessUsage after = UsageOf(pid_);
  EXPECT_EQ(FrameShown(), frame);
  EXPECT_LT(after.cpu_ns - before.cpu_ns, 20'000'000u) << "ns of CPU in 1 s while paused";
  EXPECT_LT(after.switches - before.switches, 20u) << "context switches in 1 s while paused";

  // The first step may finish frame 1 (the pause may have come after its
  // palette chunk); then frame by frame.
  pane_->SendKeys(".");
  int stepped = 0;
  ASSERT_TRUE(WaitUntil([&] { return (stepped = FrameShown()) != 0 && stepped != frame; }));
  pane_->SendKeys(".");
  EXPECT_TRUE(Shows(NextFrame(stepped))) << "'.' did not show the next frame";
  pane_->SendKeys(",");
  EXPECT_TRUE(Shows(stepped)) << "',' did not show the frame before";

  pane_->SendKeys("i");
  const std::string line = "frame " + std::to_string(stepped) + "/6";
  std::string screen;
  EXPECT_TRUE(WaitUntil([&] {
    screen = pane_->Capture();
    return screen.find(line) != std::string::npos && screen.find("paused") != std::string::npos;
  })) << screen;
  // It stands in the row below the picture's last, which makes room for it.
  std::istringstream rows(screen);
  std::string row;
  int index = 0;
  while (std::getline(rows, row) && row.find(line) == std::string::npos) ++index;
  const CellRect picture = FitPicture(120, 40 - 1);
  EXPECT_EQ(index, picture.row + picture.rows) << screen;

  pane_->SendKeys("q");
  EXPECT_EQ(Status(), std::optional<int>(0));
  EXPECT_EQ(pane_->Format("#{alternate_on}"), "0");
}

}  // namespace
}  // namespace palomire::testing
