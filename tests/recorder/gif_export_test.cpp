// palomire-record --gif: the GIF decoded back, frame by frame, against what
// the player presented over one period of its loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "encode/flic_builder.h"
#include "flic/chunk_kinds.h"
#include "flic/flic_records.h"
#include "machine/vga_rgba.h"
#include "recorder/gif_frames.h"
#include "recorder/steady_period.h"
#include "support/record_harness.h"
#include "support/shell_run.h"

namespace palomire::testing {
namespace {

const std::string kDemo = std::string(PALOMIRE_SOURCE_DIR) + "/samples/demo.fli";  // 200 lines
const std::string kTall = std::string(PALOMIRE_SOURCE_DIR) + "/samples/tall.flc";  // 400, cycling

DecodedGif RecordGif(const TempDir& dir, const std::string& arguments) {
  const std::string gif = dir.File("out.gif");
  std::filesystem::remove(gif);
  const ShellRun run =
      RunShell(std::string(PALOMIRE_RECORD_BIN) + " " + arguments + " --gif " + gif);
  EXPECT_EQ(run.status, 0) << arguments << "\n" << run.err;
  std::string error;
  std::optional<DecodedGif> decoded = DecodeGif(gif, &error);
  EXPECT_TRUE(decoded) << error;
  return decoded.value_or(DecodedGif{});
}

// Hundredths of a second from the period's start, to the nearest.
int Cs(const Period& period, uint64_t tick) {
  return int((tick - period.changes.front().tick + 5) / 10);
}

struct Case {
  const char* name;
  std::string file;
  std::vector<std::string> player_args;
  std::string scale;  // "" for the stored size
  int width, height;
};

// Files whose presentations are 20 ms or more apart: every change is a frame.
TEST(GifExport, EveryChangeIsAFrameWithItsPictureColoursAndDelay) {
  const std::vector<Case> cases = {
      {"200 lines", kDemo, {}, "", 320, 200},
      {"200 lines at 4:3", kDemo, {}, "640x480", 640, 480},
      {"400 lines, cycling palette", kTall, {}, "", 320, 400},
      {"400 lines at 4:3", kTall, {}, "640x480", 640, 480},
      {"400 lines halved, a speed of 20", kTall, {"20"}, "160x200", 160, 200},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string arguments = c.file;
    for (const std::string& a : c.player_args) arguments += " " + a;
    if (!c.scale.empty()) arguments += " --scale " + c.scale;
    const DecodedGif gif = RecordGif(dir, arguments);
    const Period period = SteadyPeriod(c.file, c.player_args, c.width, c.height);
    EXPECT_EQ(gif.width, c.width);
    EXPECT_EQ(gif.height, c.height);
    EXPECT_EQ(gif.loop_count, 0);
    EXPECT_TRUE(gif.global_colours);
    ASSERT_EQ(gif.frames.size(), period.changes.size());
    for (size_t k = 0; k < gif.frames.size(); ++k) {
      SCOPED_TRACE("frame " + std::to_string(k));
      const ShownFrame& frame = gif.frames[k];
      ASSERT_TRUE(frame.rgb == period.changes[k].rgb);
      const uint64_t next = k + 1 < period.changes.size() ? period.changes[k + 1].tick : period.end;
      EXPECT_EQ(frame.delay_cs, Cs(period, next) - Cs(period, period.changes[k].tick));
      // A frame's own colour table exactly when its palette is not the first one's.
      EXPECT_EQ(frame.local_colours,
                period.changes[k].screen.dac != period.changes.front().screen.dac);
      if (k == 0) continue;
      // The rectangle stored is the one around the pixels whose colour changed.
      int left = c.width, right = -1, top = c.height, bottom = -1;
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          const size_t i = size_t(y) * c.width + x;
          if (frame.rgb[i] == gif.frames[k - 1].rgb[i]) continue;
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = y;
        }
      }
      EXPECT_EQ(frame.stored_pixels, (right - left + 1) * (bottom - top + 1));
    }
  }
}

TEST(GifExport, TheDemoIsSmallAndUsesTransparencyAndOneColourTable) {
  TempDir dir;
  const DecodedGif gif = RecordGif(dir, kDemo);
  EXPECT_LT(std::filesystem::file_size(dir.File("out.gif")), 400'000u);
  int transparent = 0, local = 0;
  for (const ShownFrame& frame : gif.frames) {
    transparent += frame.transparent;
    local += frame.local_colours;
  }
  EXPECT_GT(transparent, 0);
  EXPECT_EQ(local, 0);
}

// Two passes are the loop of one, twice: the seam shows what a second pass shows.
TEST(GifExport, TwoPassesAreOnePassTwice) {
  TempDir dir;
  for (const std::string& file : {kDemo, kTall}) {
    SCOPED_TRACE(file);
    const DecodedGif one = RecordGif(dir, file);
    const DecodedGif two = RecordGif(dir, file + " --passes 2");
    ASSERT_EQ(two.frames.size(), 2 * one.frames.size());
    for (size_t k = 0; k < two.frames.size(); ++k) {
      const ShownFrame& expected = one.frames[k % one.frames.size()];
      ASSERT_TRUE(two.frames[k].rgb == expected.rgb) << "frame " << k;
      EXPECT_EQ(two.frames[k].delay_cs, expected.delay_cs) << "frame " << k;
    }
  }
}

// A black picture whose colour 0 changes at every presentation, 1 ms apart.
std::vector<uint8_t> ColourEveryMillisecond(int frames) {
  FlicBuilder b(flic::kFlcMagic, 200);
  b.Speed(1);
  b.AddFrame().Chunk(flic::BLACK, {});
  for (int i = 1; i < frames; ++i) {
    b.AddFrame().Chunk(flic::COLOR_256, {1, 0, 0, 1, uint8_t(4 * i), uint8_t(12 * i), 200});
  }
  return b.Build();
}

// At a speed of 1 ms, what a 50 Hz viewer sees: one frame per 20 ms, each the
// picture last presented in its 20 ms, and the loop as long as the player's.
TEST(GifExport, PresentationsCloserThan20MsAreMergedIntoTheLastOne) {
  // 209 frames: a pass of 210 ms, so the last 10 ms join the frame before.
  const TempFile file(ColourEveryMillisecond(209));
  const DecodedGif gif = RecordGif(TempDir(), file.path());
  const Period period = SteadyPeriod(file.path(), {}, 320, 200);
  const uint64_t start = period.changes.front().tick;
  ASSERT_EQ(period.end - start, 210u);
  // The premise: the screen changes at every tick but the pass's last.
  ASSERT_EQ(period.changes.size(), 209u);
  EXPECT_EQ(period.changes.back().tick, start + 208);
  ASSERT_EQ(gif.frames.size(), 10u);
  for (size_t k = 0; k + 1 < gif.frames.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    EXPECT_EQ(gif.frames[k].delay_cs, 2);
    ASSERT_TRUE(gif.frames[k].rgb == period.changes[20 * k + 19].rgb);
  }
  EXPECT_EQ(gif.frames.back().delay_cs, 3);
  EXPECT_TRUE(gif.frames.back().rgb == period.changes.back().rgb);
}

// A file that never draws: the cleared screen in each frame's palette.
TEST(GifExport, PalettesOverTheClearedScreenAreTheFramesWhenNothingIsDrawn) {
  FlicBuilder b(flic::kFlcMagic, 200);
  b.Speed(30);
  for (int i = 1; i <= 5; ++i) {
    b.AddFrame().Chunk(flic::COLOR_256, {1, 0, 0, 1, uint8_t(40 * i), 0, 0});
  }
  const TempFile file(b.Build());
  const DecodedGif gif = RecordGif(TempDir(), file.path());
  ASSERT_EQ(gif.frames.size(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    const uint8_t red = WidenDac(uint8_t(40 * (k + 1)) >> 2);
    EXPECT_TRUE(gif.frames[k].rgb == std::vector<uint32_t>(320 * 200, uint32_t{red} << 16));
    // The last colour stays through the wait at the end of the pass and the
    // next pass's first chunk.
    EXPECT_EQ(gif.frames[k].delay_cs, k < 4 ? 3 : 6) << k;
  }
}

// ffmpeg's decoder shows the same pictures for the same times.
TEST(GifExport, AnOutsideDecoderShowsTheSameFrames) {
  TempDir dir;
  const DecodedGif gif = RecordGif(dir, kTall + " --scale 640x480");
  const std::string gif_path = dir.File("out.gif"), raw = dir.File("frames.rgb"),
                    durations = dir.File("durations.txt");
  const ShellRun decode = RunShell("ffmpeg -v error -i " + gif_path +
                                   " -fps_mode passthrough -f rawvideo -pix_fmt rgb24 " + raw);
  ASSERT_EQ(decode.status, 0) << decode.err;
  const ShellRun probe =
      RunShell("ffprobe -v error -select_streams v -show_entries packet=duration -of csv=p=0 " +
               gif_path + " >" + durations);
  ASSERT_EQ(probe.status, 0) << probe.err;
  std::ifstream in(raw, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  const size_t frame_bytes = size_t(640) * 480 * 3;
  ASSERT_EQ(bytes.size(), gif.frames.size() * frame_bytes);
  for (size_t k = 0; k < gif.frames.size(); ++k) {
    const uint8_t* p = &bytes[k * frame_bytes];
    std::vector<uint32_t> rgb(size_t(640) * 480);
    for (size_t i = 0; i < rgb.size(); ++i) {
      rgb[i] = uint32_t{p[3 * i]} << 16 | uint32_t{p[3 * i + 1]} << 8 | p[3 * i + 2];
    }
    ASSERT_TRUE(rgb == gif.frames[k].rgb) << "frame " << k;
  }
  std::ifstream lines(durations);
  size_t k = 0;
  for (int duration; lines >> duration; ++k) {
    ASSERT_LT(k, gif.frames.size());
    EXPECT_EQ(duration, gif.frames[k].delay_cs) << "frame " << k;  // time base 1/100 s
  }
  EXPECT_EQ(k, gif.frames.size());
}

}  // namespace
}  // namespace palomire::testing
