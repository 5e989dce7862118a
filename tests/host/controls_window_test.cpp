// The controls in a real window on a private X server, driven by xdotool:
// the keyboard's with --controls, the mouse's always.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "host/colour_frames.h"
#include "host/host_test_support.h"
#include "host/process_usage.h"
#include "host/x_display.h"

namespace palomire::testing {
namespace {

// The middle of the picture in the 960x720 window, and a point of its
// bottom row, where the bar is drawn.
constexpr int kMiddleX = 470, kMiddleY = 350;
constexpr int kBottomX = 700, kBottomY = 715;

class ControlsWindow : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args, const std::string& title = "colours.flc") {
    ASSERT_TRUE(display_.ok()) << "Xvfb did not start";
    Child::Options options;
    options.argv = {PALOMIRE_PLAYER_BIN};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.set_env = {{"DISPLAY", display_.name()}};
    options.unset_env = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    options.stderr_path = dir_.File("stderr");
    player_.emplace(options);
    window_ = display_.FindWindow(title);
    ASSERT_NE(window_, 0u) << "no window titled with the file name";
    ASSERT_TRUE(WaitUntil([&] { return FrameShown() != 0; })) << "no frame appeared";
  }

  std::string File(int32_t speed, const std::string& name = "colours.flc") {
    return dir_.Write(name, ColourFrames(speed));
  }

  uint32_t At(int x, int y) {
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = display_.Pixels(window_, w, h);
    return x < w && y < h ? pixels[size_t(y) * w + x] : 0xFFFFFFFF;
  }
  int FrameShown() { return FrameOfColour(At(kMiddleX, kMiddleY)); }

  int Still() {
    return StillFrame([&] { return FrameShown(); });
  }

  // Over a second of a paused player: the picture stays and the process
  // uses next to no processor time and is hardly ever woken.
  void ExpectHeld(int frame) {
    const ProcessUsage before = UsageOf(player_->pid());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const ProcessUsage after = UsageOf(player_->pid());
    EXPECT_EQ(FrameShown(), frame);
    EXPECT_LT(after.cpu_ns - before.cpu_ns, 20'000'000u) << "ns of CPU in 1 s while paused";
    EXPECT_LT(after.switches - before.switches, 20u) << "context switches in 1 s while paused";
  }

  bool Shows(int frame) {
    return WaitUntil([&] { return FrameShown() == frame; });
  }

  TempDir dir_;
  VirtualDisplay display_;
  std::optional<Child> player_;
  unsigned long window_ = 0;
};

TEST_F(ControlsWindow, KeysPauseAndStepAndQuitEndsWithStatus0) {
  Start({"--controls", File(5)});
  // A key that is no control does nothing: the program never sees it.
  ASSERT_TRUE(display_.TypeKey(window_, "x"));
  ASSERT_TRUE(display_.TypeKey(window_, "space"));
  const int frame = Still();
  ASSERT_NE(frame, 0) << "the pause did not hold the picture";
  ExpectHeld(frame);

  // The pause may have come within frame 1 (its palette chunk): the first
  // step goes to the end of a frame, the next ones from frame to frame.
  ASSERT_TRUE(display_.TypeKey(window_, "period"));
  int stepped = 0;
  ASSERT_TRUE(WaitUntil([&] { return (stepped = FrameShown()) != 0 && stepped != frame; }))
      << "'.' did not step";
  ASSERT_TRUE(display_.TypeKey(window_, "period"));
  EXPECT_TRUE(Shows(NextFrame(stepped))) << "'.' did not show the next frame";
  ASSERT_TRUE(display_.TypeKey(window_, "comma"));
  EXPECT_TRUE(Shows(stepped)) << "',' did not show the frame before";
  // Home goes to the end of frame 1, its palette and its picture; '.' then
  // shows frame 2, and Shift with '.' the next chunk, frame 3's.
  ASSERT_TRUE(display_.TypeKey(window_, "Home"));
  EXPECT_TRUE(Shows(1)) << "Home did not show frame 1";
  ASSERT_TRUE(display_.TypeKey(window_, "period"));
  EXPECT_TRUE(Shows(2)) << "'.' after Home did not show frame 2";
  ASSERT_TRUE(display_.TypeKey(window_, "shift+period"));
  EXPECT_TRUE(Shows(3)) << "Shift+. did not show the next chunk";
  EXPECT_EQ(player_->Wait(std::chrono::milliseconds(200)), std::nullopt);

  ASSERT_TRUE(display_.TypeKey(window_, "q"));
  EXPECT_EQ(player_->Wait(), std::optional<int>(0));
  EXPECT_EQ(ReadFile(dir_.File("stderr")), "");
}

TEST_F(ControlsWindow, WithoutTheFlagAClickPausesAndAKeyStillEnds) {
  Start({File(5)});
  // Until the mouse moves, the bottom row is the program's picture.
  EXPECT_NE(FrameOfColour(At(kBottomX, kBottomY)), 0);
  ASSERT_TRUE(display_.Click(window_, kMiddleX, kMiddleY));
  const int frame = Still();
  ASSERT_NE(frame, 0) << "the click did not pause";
  // The pointer moved onto the window: the bar stands over the bottom of
  // the picture, and goes again once the mouse is still.
  ASSERT_TRUE(display_.MoveMouse(window_, kMiddleX + 40, kMiddleY + 20));
  EXPECT_TRUE(WaitUntil([&] { return FrameOfColour(At(kBottomX, kBottomY)) == 0; })) << "no bar";
  EXPECT_TRUE(WaitUntil([&] { return FrameOfColour(At(kBottomX, kBottomY)) == frame; }))
      << "the bar stayed";
  EXPECT_EQ(FrameShown(), frame);

  // A key goes to the program, which ends after the frame.
  ASSERT_TRUE(display_.TypeKey(window_, "x"));
  EXPECT_EQ(player_->Wait(), std::optional<int>(0));
}

// A control key's answer stands over the top left of the picture in the
// bar's colours for a second, and goes; before the first key, and after
// it, every pixel there is the program's.
TEST_F(ControlsWindow, AKeysAnswerStandsOverThePictureForASecond) {
  Start({File(5), "--controls"});  // the option after the file
  // Inside the message's box: its margin is 4 font pixels of 4 window pixels.
  constexpr int kBoxX = 20, kBoxY = 20;
  EXPECT_NE(FrameOfColour(At(kBoxX, kBoxY)), 0) << "something stands over the picture";
  const auto pressed = std::chrono::steady_clock::now();
  ASSERT_TRUE(display_.TypeKey(window_, "space"));
  // The box in the bar's colour, and its text in the bar's ink, in one picture.
  auto message = [&] {
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = display_.Pixels(window_, w, h);
    if (w < kBoxX + 120 || h < kBoxY + 30 || pixels[size_t(kBoxY) * w + kBoxX] != 0x202020) {
      return false;
    }
    for (int y = kBoxY; y < kBoxY + 30; ++y) {
      for (int x = kBoxX; x < kBoxX + 120; ++x) {
        if (pixels[size_t(y) * w + x] == 0xD8D8D8) return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(WaitUntil(message)) << "no message with its text";
  const int frame = FrameShown();
  EXPECT_NE(frame, 0);
  ASSERT_TRUE(WaitUntil([&] { return FrameOfColour(At(kBoxX, kBoxY)) == frame; }))
      << "the message stayed";
  EXPECT_GE(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(1));
  // A step answers too; the paused picture takes its place again after it.
  ASSERT_TRUE(display_.TypeKey(window_, "period"));
  EXPECT_TRUE(WaitUntil(message)) << "no message";
  EXPECT_TRUE(WaitUntil([&] { return FrameOfColour(At(kBoxX, kBoxY)) != 0; }));
  ASSERT_TRUE(display_.TypeKey(window_, "q"));
  EXPECT_EQ(player_->Wait(), std::optional<int>(0));
}

// Several files with --controls: Enter or Page Down the next, Page Up the
// one before, in the same window, which takes each file's name; Enter on
// the last ends playback.
TEST_F(ControlsWindow, SeveralFilesPlayAsAListInOneWindow) {
  Start({"--controls", File(5, "a.flc"), File(5, "b.flc"), File(5, "c.flc")}, "a.flc");
  const unsigned long first = window_;
  struct Turn {
    const char* key;
    const char* title;
  };
  for (const Turn turn : {Turn{"Return", "b.flc"}, Turn{"Next", "c.flc"}, Turn{"Prior", "b.flc"},
                          Turn{"Next", "c.flc"}}) {
    ASSERT_TRUE(display_.TypeKey(window_, turn.key));
    window_ = display_.FindWindow(turn.title);
    ASSERT_EQ(window_, first) << turn.key << ": not the same window titled " << turn.title;
    EXPECT_TRUE(WaitUntil([&] { return FrameShown() != 0; })) << turn.title << " shows nothing";
  }
  ASSERT_TRUE(display_.TypeKey(window_, "Return"));
  EXPECT_EQ(player_->Wait(), std::optional<int>(0));
  EXPECT_EQ(ReadFile(dir_.File("stderr")), "");
}

// A file of the list that the program refuses is passed over with its
// lines; the end of the last file is the end, with its status.
TEST_F(ControlsWindow, TheLastFilesEndIsTheEndWithItsStatus) {
  const std::string broken = dir_.Write("broken.fli", QuadrantAnimation(200, true));
  Start({"--controls", dir_.File("missing.flc"), File(5, "a.flc"), broken}, "a.flc");
  ASSERT_TRUE(display_.TypeKey(window_, "Next"));
  EXPECT_EQ(player_->Wait(), std::optional<int>(1));
  EXPECT_EQ(ReadFile(dir_.File("stderr")), "File not found\npalomire: " + dir_.File("missing.flc") +
                                               ": No such file or directory\n" +
                                               BrokenFrameLines(broken));
}

}  // namespace
}  // namespace palomire::testing
