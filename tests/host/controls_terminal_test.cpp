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
  // Plays `files` (colours.flc without) with the controls.
  void Start(std::vector<std::string> files = {}) {
    if (files.empty()) files = {dir_.Write("colours.flc", ColourFrames(5))};
    std::ostringstream s;
    s << "unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER\nexport COLORTERM=truecolor\n"
      << "cd " << dir_.path() << "\n"
      << "( echo $BASHPID > pid; exec '" << PALOMIRE_PLAYER_BIN << "' --controls";
    for (const std::string& file : files) s << " '" << file << "'";
    s << " 2> stderr )\n"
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

  // The pane's text, without its colours' escapes.
  std::string Text() {
    std::string text;
    const std::string screen = pane_->Capture();
    for (size_t i = 0; i < screen.size(); ++i) {
      if (screen[i] != '\x1b') {
        text += screen[i];
        continue;
      }
      while (i < screen.size() && !(screen[i] >= 'A' && screen[i] <= 'Z') &&
             !(screen[i] >= 'a' && screen[i] <= 'z')) {
        ++i;
      }
    }
    return text;
  }
  bool ShowsText(const std::string& text) {
    return WaitUntil([&] { return Text().find(text) != std::string::npos; });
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

// Every control key answers in the info row for a second: over the
// picture's last row when the picture fills the pane, which is the
// program's again after it.
TEST_F(ControlsTerminal, AKeysAnswerStandsInTheInfoRowForASecond) {
  Start();
  EXPECT_EQ(Text().find("Paused"), std::string::npos);
  pane_->SendKeys("Space");
  ASSERT_TRUE(ShowsText("Paused")) << Text();
  const int frame = Still();
  ASSERT_NE(frame, 0);
  EXPECT_TRUE(WaitUntil([&] { return Text().find("Paused") == std::string::npos; }));
  // The picture's last row, where it stood, shows the frame's colour again.
  std::string last;
  EXPECT_TRUE(WaitUntil([&] {
    std::istringstream rows(pane_->Capture());
    std::string row;
    for (int i = 0; i < 40 && std::getline(rows, row); ++i) last = row;
    return last.find(Escape(kFrameColours[frame - 1])) != std::string::npos;
  })) << last;
  pane_->SendKeys("]");
  EXPECT_TRUE(ShowsText("Speed x2")) << Text();
  // The step's answer comes to name the frame it lands on, the one shown (a
  // pause may have held at frame 1's palette, over the last frame's picture,
  // so the colours alone do not say where the count stood).
  pane_->SendKeys(".");
  int answered = 0;
  EXPECT_TRUE(WaitUntil([&] {
    const std::string text = Text();
    const size_t at = text.find("Frame ");
    if (at == std::string::npos || text.find("/6", at) == std::string::npos) return false;
    answered = std::stoi(text.substr(at + 6));
    return FrameShown() == answered;
  })) << "the answer names frame " << answered << ", the picture shows " << FrameShown();
  pane_->SendKeys("Home");
  EXPECT_TRUE(ShowsText("Restart")) << Text();
  EXPECT_TRUE(Shows(1)) << "Home did not show frame 1";
  pane_->SendKeys("q");
  EXPECT_EQ(Status(), std::optional<int>(0));
}

// A burst of keys longer than one read: 22 Right arrows, 66 bytes, are 22
// seeks of 5 s, and no ESC among them is taken for the Esc key.
TEST_F(ControlsTerminal, ABurstOfArrowsIsSeeksAndNoEscape) {
  Start();
  pane_->SendKeys("Space");
  ASSERT_TRUE(ShowsText("Paused"));
  pane_->SendKeys(std::vector<std::string>(22, "Right"));
  pane_->SendKeys("i");
  std::string text;
  uint64_t ms = 0;
  EXPECT_TRUE(WaitUntil([&] {
    text = Text();
    const size_t t = text.find("  t ");
    if (t == std::string::npos || text.find(" ms", t) == std::string::npos) return false;
    ms = std::stoull(text.substr(t + 4));
    return ms >= 22 * 5000;
  })) << text;
  EXPECT_FALSE(std::filesystem::exists(dir_.File("status"))) << "the burst quit";
  // Esc alone quits, once nothing follows it.
  pane_->SendKeys("Escape");
  EXPECT_EQ(Status(), std::optional<int>(0));
}

// Several files: the info line gives the file's place in the list; Enter
// or Page Down goes on, Page Up back; the last file's end is the end.
TEST_F(ControlsTerminal, SeveralFilesPlayAsAList) {
  Start({dir_.Write("a.flc", ColourFrames(5)), dir_.Write("b.flc", ColourFrames(5)),
         dir_.Write("c.flc", ColourFrames(5))});
  pane_->SendKeys("i");
  EXPECT_TRUE(ShowsText("a.flc 1/3  frame ")) << Text();
  pane_->SendKeys("Enter");
  EXPECT_TRUE(ShowsText("File 2/3 b.flc")) << Text();
  EXPECT_TRUE(ShowsText("b.flc 2/3  frame ")) << Text();
  pane_->SendKeys("NPage");
  EXPECT_TRUE(ShowsText("c.flc 3/3  frame ")) << Text();
  pane_->SendKeys("PPage");
  EXPECT_TRUE(ShowsText("b.flc 2/3  frame ")) << Text();
  pane_->SendKeys("NPage");
  EXPECT_TRUE(ShowsText("c.flc 3/3  frame ")) << Text();
  pane_->SendKeys("Enter");
  EXPECT_EQ(Status(), std::optional<int>(0));
  EXPECT_EQ(ReadFile(dir_.File("stderr")), "");
  EXPECT_EQ(pane_->Format("#{alternate_on}"), "0");
}

}  // namespace
}  // namespace palomire::testing
