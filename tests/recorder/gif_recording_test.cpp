// The GIF of a timeline of screens of its own: what the player never makes in a test's time.
#include <gtest/gtest.h>

#include "machine/vga_rgba.h"
#include "record/gif_recording.h"
#include "recorder/gif_frames.h"
#include "support/temp_dir.h"

namespace palomire::testing {
namespace {

ScanoutImage Screen(uint8_t index, uint8_t red) {
  ScanoutImage screen;
  screen.width = 320;
  screen.height = 200;
  screen.graphics = true;
  std::fill_n(screen.pixels.begin(), 320 * 200, index);
  screen.dac[3 * index] = red;
  return screen;
}

// A delay longer than a GIF can say (655.35 s): the same picture again, one
// unchanged pixel, for the rest.
TEST(GifRecording, ALongerDelayThanAGifHoldsIsSplit) {
  TempDir dir;
  AnimationFrames gif(std::make_unique<GifRecording>(dir.File("long.gif"), 0, 0));
  ScreenTimeline timeline({&gif});
  std::string error;
  ASSERT_TRUE(timeline.Present(100, Screen(1, 63), true, &error)) << error;
  ASSERT_TRUE(timeline.Present(100 + 700'000, Screen(2, 20), true, &error)) << error;
  ASSERT_TRUE(timeline.Finish(700'400, &error)) << error;
  const auto decoded = DecodeGif(dir.File("long.gif"), &error);
  ASSERT_TRUE(decoded) << error;
  ASSERT_EQ(decoded->frames.size(), 3u);
  EXPECT_EQ(decoded->frames[0].delay_cs, 65535);
  EXPECT_EQ(decoded->frames[1].delay_cs, 70000 - 65535);
  EXPECT_EQ(decoded->frames[1].stored_pixels, 1);
  EXPECT_TRUE(decoded->frames[1].rgb == decoded->frames[0].rgb);
  // From 700 100 to the next pass's first picture, 100 ms after the run ends.
  EXPECT_EQ(decoded->frames[2].delay_cs, 40);
  EXPECT_EQ(decoded->frames[2].rgb[0], uint32_t{WidenDac(20)} << 16);
}

}  // namespace
}  // namespace palomire::testing
