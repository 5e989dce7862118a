// The player in a real window on a private X server: what a person sees and
// how the window and a key end it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>

#include "host/host_test_support.h"
#include "host/x_display.h"

namespace palomire::testing {
namespace {

struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  // The colour at (x, y), or kNoPixel outside the picture taken.
  static constexpr uint32_t kNoPixel = 0xFF000000;
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || pixels.empty()) return kNoPixel;
    return pixels[size_t(y) * width + x];
  }
};

class WindowTest : public ::testing::Test {
 protected:
  // Starts the player on `file` (with more arguments) in the display and
  // waits for its window.
  void Start(const std::string& file, std::vector<std::string> extra = {},
             std::vector<std::string> options_before = {}) {
    ASSERT_TRUE(display_.ok()) << "Xvfb did not start";
    Child::Options options;
    options.argv = {PALOMIRE_PLAYER_BIN};
    options.argv.insert(options.argv.end(), options_before.begin(), options_before.end());
    options.argv.push_back(file);
    options.argv.insert(options.argv.end(), extra.begin(), extra.end());
    options.set_env = {{"DISPLAY", display_.name()}};
    options.unset_env = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    options.stderr_path = dir_.File("stderr");
    player_.emplace(options);
    window_ = display_.FindWindow(std::filesystem::path(file).filename().string());
    ASSERT_NE(window_, 0u) << "no window titled with the file name";
  }

  Screenshot Shot() {
    Screenshot shot;
    shot.pixels = display_.Pixels(window_, shot.width, shot.height);
    return shot;
  }

  // Waits until the window shows `colour` at (x, y).
  bool Shows(int x, int y, uint32_t colour) {
    return WaitUntil([&] {
      Screenshot shot = Shot();
      return shot.At(x, y) == colour;
    });
  }

  TempDir dir_;
  VirtualDisplay display_;
  std::optional<Child> player_;
  unsigned long window_ = 0;
};

// 200 lines (FLI) and 400 lines (FLC) both fill the same 4:3 picture.
class WindowPicture : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(WindowPicture, ShowsTheFirstFrameAt4To3AndAKeyEndsIt) {
  const int height = GetParam();
  Start(dir_.Write(height == 200 ? "quadrants.fli" : "tall quadrants.flc",
                   BlinkingQuadrants(height)));
  // 960x720 is the largest multiple of 320x240 within 85% of a 1280x1024 desktop.
  EXPECT_EQ(display_.Size(window_), std::make_pair(960, 720));
  ASSERT_TRUE(Shows(480, 600, kWhite)) << "the first frame never appeared";

  // Each picture pixel is 3 window pixels wide and 3.6 high.
  const Screenshot shot = Shot();
  struct Probe {
    int picture_x, picture_y;
  };
  for (Probe p : std::vector<Probe>{{0, 0},
                                    {159, 0},
                                    {160, 0},
                                    {319, 99},
                                    {10, 49},
                                    {10, 50},
                                    {300, 50},
                                    {10, 51},
                                    {0, 100},
                                    {170, 150},
                                    {319, 199}}) {
    const int x = p.picture_x * 3 + 1;
    const int y = int((p.picture_y + 0.5) * 3.6);
    EXPECT_EQ(shot.At(x, y), QuadrantColour(p.picture_x, p.picture_y))
        << "picture pixel (" << p.picture_x << ", " << p.picture_y << ") at window (" << x << ", "
        << y << ")";
  }
  EXPECT_EQ(shot.At(0, 0), kRed);
  EXPECT_EQ(shot.At(959, 719), kWhite);

  // Made wider than 4:3, the picture stands in the middle with black beside it.
  display_.Resize(window_, 1000, 500);
  ASSERT_TRUE(Shows(100, 250, 0x000000)) << "no letterbox after the resize";
  const Screenshot boxed = Shot();
  EXPECT_EQ(boxed.At(167 + 5, 5), kRed);  // picture 666x500 from x = 167
  EXPECT_EQ(boxed.At(832 - 5, 495), kWhite);
  EXPECT_EQ(boxed.At(900, 250), 0x000000u);

  // F11 and Alt+Enter toggle full screen (there is no window manager here to
  // show it) and are no keys: playback goes on. The window handles its events
  // in order, so once a resize after them shows, both were handled; a key
  // would then end playback at the next frame's end. The block blinking twice
  // after that shows a frame decoded after such an end.
  ASSERT_TRUE(display_.TypeKey(window_, "F11"));
  ASSERT_TRUE(display_.TypeKey(window_, "alt+Return"));
  display_.Resize(window_, 1000, 600);  // the picture 800x600 from x = 100
  Screenshot resized;
  ASSERT_TRUE(WaitUntil([&] {
    resized = Shot();
    return resized.width == 1000 && resized.height == 600 && resized.At(105, 5) == kRed &&
           resized.At(50, 300) == 0x000000u;
  })) << "the resize after the keys never showed";
  const int block_x = 100 + int((kBlinkX + 5.5) * 2.5), block_y = int((kBlinkY + 5.5) * 3);
  const uint32_t first = resized.At(block_x, block_y);
  ASSERT_TRUE(WaitUntil([&] {
    const uint32_t now = Shot().At(block_x, block_y);
    return now != first && now != Screenshot::kNoPixel;
  })) << "playback ended at the full-screen keys";
  ASSERT_TRUE(Shows(block_x, block_y, first)) << "playback ended at the full-screen keys";

  ASSERT_TRUE(display_.TypeKey(window_, "x"));
  EXPECT_EQ(player_->Wait(), std::optional<int>(0));
  EXPECT_EQ(ReadFile(dir_.File("stderr")), "");
}

INSTANTIATE_TEST_SUITE_P(Heights, WindowPicture, ::testing::Values(200, 400),
                         [](const auto& info) { return "Height" + std::to_string(info.param); });

// With --any-size a picture of its own size keeps its own aspect, square
// pixels in whole multiples: the largest within 85% of the 1280x1024 desktop
// (1088x870), also for a sprite too small to see at its own size.
struct OwnSizeCase {
  int width, height;
  int scale;  // window pixels a picture pixel
};

void PrintTo(const OwnSizeCase& c, std::ostream* out) {
  *out << c.width << "x" << c.height;
}

class OwnSizeWindow : public WindowTest, public ::testing::WithParamInterface<OwnSizeCase> {};

TEST_P(OwnSizeWindow, ShowsThePictureAtItsOwnAspectInWholeMultiples) {
  const OwnSizeCase c = GetParam();
  Start(dir_.Write("own size.flc", OwnSizeQuadrants(c.width, c.height)), {}, {"--any-size"});
  EXPECT_EQ(display_.Size(window_), std::make_pair(c.width * c.scale, c.height * c.scale));
  const int last_x = (c.width - 1) * c.scale, last_y = (c.height - 1) * c.scale;
  ASSERT_TRUE(Shows(last_x, last_y, kWhite)) << "the picture never appeared";
  const Screenshot shot = Shot();
  for (int y : {0, c.height / 2 - 1, c.height / 2, c.height - 1}) {
    for (int x : {0, c.width / 2 - 1, c.width / 2, c.width - 1}) {
      // Both corners of the picture pixel's square.
      for (int corner : {0, c.scale - 1}) {
        EXPECT_EQ(shot.At(x * c.scale + corner, y * c.scale + corner),
                  OwnSizeQuadrantColour(x, y, c.width, c.height))
            << "picture pixel (" << x << ", " << y << ")";
      }
    }
  }

  // Made wider, the picture keeps its shape: the largest whole multiple that
  // fits, centred, black beside it.
  const int w = c.width * c.scale + 200, h = c.height * c.scale;
  display_.Resize(window_, w, h);
  const int x0 = (w - c.width * c.scale) / 2;
  ASSERT_TRUE(Shows(x0 / 2, h / 2, 0x000000)) << "no letterbox after the resize to " << w << "x"
                                               << h << ": " << Shot().width << "x" << Shot().height;
  ASSERT_TRUE(Shows(x0, 0, kRed));
  const Screenshot boxed = Shot();
  EXPECT_EQ(boxed.At(x0 + c.width * c.scale - 1, h - 1), kWhite);
  EXPECT_EQ(boxed.At(x0 + c.width * c.scale, h - 1), 0x000000u);

  ASSERT_TRUE(display_.TypeKey(window_, "x"));
  EXPECT_EQ(player_->Wait(), std::optional<int>(0));
  EXPECT_EQ(ReadFile(dir_.File("stderr")), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, OwnSizeWindow,
                         ::testing::Values(OwnSizeCase{240, 240, 3}, OwnSizeCase{640, 480, 1},
                                           OwnSizeCase{22, 67, 12}),
                         [](const ::testing::TestParamInfo<OwnSizeCase>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

TEST_F(WindowTest, ClosingTheWindowEndsALongWait) {
  // 60000 ms before the first chunk is shown: the window is still black.
  Start(dir_.Write("slow.flc", QuadrantAnimation(400)), {"60000"});
  ASSERT_TRUE(Shows(480, 360, 0x000000));
  const Screenshot shot = Shot();
  for (int y = 0; y < shot.height; y += 37) {
    for (int x = 0; x < shot.width; x += 41) ASSERT_EQ(shot.At(x, y), 0x000000u) << x << "," << y;
  }
  display_.Close(window_);
  EXPECT_EQ(player_->Wait(), std::optional<int>(0));
}

TEST_F(WindowTest, SigtermEndsItWithStatus143) {
  Start(dir_.Write("signal.flc", QuadrantAnimation(400)), {"60000"});
  kill(player_->pid(), SIGTERM);
  EXPECT_EQ(player_->Wait(), std::optional<int>(143));
}

}  // namespace
}  // namespace palomire::testing
