// palomire-thumbnail as a file manager runs it: no display, a read-only input,
// the PNG to a temporary path, within bounds; the frame it picks, the shape,
// the postage stamp when the player shows nothing, a key colour.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "encode/flic_builder.h"
#include "encode/flic_encoder.h"
#include "machine/vga_rgba.h"
#include "png/png_io.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/record_harness.h"
#include "support/shell_run.h"

namespace palomire::testing {
namespace {

const std::string kDemo = std::string(PALOMIRE_SOURCE_DIR) + "/samples/demo.fli";
const std::string kTall = std::string(PALOMIRE_SOURCE_DIR) + "/samples/tall.flc";

std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string text = ReadFile(path);
  return {text.begin(), text.end()};
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // reserves far more address space than a sandbox grants
#else
constexpr bool kSanitized = false;
#endif

// As a sandboxed thumbnailer runs: no display, 1 GiB of address space, and
// a time-out the test never waits for (the command bounds itself).
ShellRun Thumbnail(const std::string& arguments) {
  const std::string bounds = kSanitized ? "" : "ulimit -v 1048576; ";
  return RunShell(bounds + "exec env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 " +
                  PALOMIRE_THUMBNAIL_BIN + " " + arguments);
}

// A read-only copy of `bytes` in `dir`, as a file manager's input.
std::string ReadOnlyInput(const TempDir& dir, const std::string& name,
                          const std::vector<uint8_t>& bytes) {
  const std::string path = dir.Write(name, bytes);
  chmod(path.c_str(), 0444);
  return path;
}

std::optional<PngPicture> ReadThumbnail(const std::string& path) {
  std::string error;
  std::optional<PngPicture> png = ReadPng(path, &error);
  EXPECT_TRUE(png) << error;
  return png;
}

// Frames of one flat colour each, frame k grey 20 k (k from 1): a fade in.
std::vector<uint8_t> Fade(int frames, int height = 200) {
  std::vector<IndexedFrame> pictures{size_t(frames)};
  for (int k = 0; k < frames; ++k) {
    IndexedFrame& frame = pictures[size_t(k)];
    frame.height = height;
    frame.pixels.assign(size_t(320) * height, uint8_t(k + 1));
    for (int i = 1; i <= frames; ++i) {
      for (int c = 0; c < 3; ++c) frame.palette[3 * i + c] = uint8_t(20 * i);
    }
  }
  return EncodeFlic(pictures, FlicKind::kFlc, 100);
}

struct ShapeCase {
  std::string name;
  std::string file;
  std::string size;  // "" for the default
  int width, height;
};

std::string ShapeName(const ::testing::TestParamInfo<ShapeCase>& info) {
  return info.param.name;
}

class ThumbnailShape : public ::testing::TestWithParam<ShapeCase> {};

// The DOS sizes at 4:3, at most SIZE on the longer side and no larger than
// the picture's own pixels need; an RGB PNG written where it was asked,
// nothing else.
TEST_P(ThumbnailShape, TheDosSizesAreShownAt4To3) {
  const ShapeCase& c = GetParam();
  TempDir in, out;
  const std::string input = ReadOnlyInput(in, "clip", ReadBytes(c.file));
  const std::string png = out.File("thumb.png");
  const ShellRun run = Thumbnail(input + " " + png + (c.size.empty() ? "" : " " + c.size));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  const std::optional<PngPicture> thumbnail = ReadThumbnail(png);
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(thumbnail->width, c.width);
  EXPECT_EQ(thumbnail->height, c.height);
  EXPECT_STREQ(thumbnail->kind, "RGB");
  EXPECT_EQ(out.Names(), std::vector<std::string>{"thumb.png"});
  EXPECT_EQ(ReadBytes(input), ReadBytes(c.file)) << "the input is untouched";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ThumbnailShape,
    ::testing::Values(ShapeCase{"Lines200Default", kDemo, "", 256, 192},
                      ShapeCase{"Lines400Default", kTall, "", 256, 192},
                      ShapeCase{"Lines200Size128", kDemo, "128", 128, 96},
                      ShapeCase{"Lines200Size100", kDemo, "100", 100, 75},
                      ShapeCase{"Lines200NeverLargerThan320x240", kDemo, "1024", 320, 240},
                      ShapeCase{"Lines400KeepsEveryLine", kTall, "1024", 533, 400}),
    ShapeName);

// Another size: no picture without --any-size, as the player shows none;
// with it the picture's own shape, square pixels, at most SIZE and no
// larger than its own pixels.
TEST(Thumbnail, OtherSizesWithAnySizeAtTheirOwnShape) {
  const auto file = [](int width, int height) {
    IndexedFrame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(size_t(width) * size_t(height), 1);
    frame.palette[3] = 200;
    return EncodeFlic(std::vector<IndexedFrame>{frame}, FlicKind::kFlc, 100);
  };
  TempDir in, out;
  const std::string wide = ReadOnlyInput(in, "wide", file(640, 320));
  const std::string small = ReadOnlyInput(in, "small", file(105, 125));
  const ShellRun refused = Thumbnail(wide + " " + out.File("refused.png"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("no picture to show"), std::string::npos) << refused.err;
  for (const auto& [input, size, w, h] :
       {std::tuple{wide, "", 256, 128}, std::tuple{small, "", 105, 125},
        std::tuple{small, "50", 42, 50}}) {
    SCOPED_TRACE(input + " " + size);
    const std::string png = out.File("thumb.png");
    const ShellRun run =
        Thumbnail("--any-size " + input + " " + png + (*size ? std::string(" ") + size : ""));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::optional<PngPicture> thumbnail = ReadThumbnail(png);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(std::tie(thumbnail->width, thumbnail->height), std::tie(w, h));
  }
}

// The first frame shown whole from a tenth of the first pass on: in a fade
// of flat frames, one of a known grey, the same at every size.
TEST(Thumbnail, IsTheFirstWholeFrameAfterATenthOfThePass) {
  TempDir dir;
  const std::string input = ReadOnlyInput(dir, "fade.flc", Fade(40));
  // Where the tenth falls, from the recorder's trace of a plain pass.
  RecorderOptions options;
  options.args = {input};
  const Recording pass = Record(options);
  ASSERT_FALSE(pass.events.empty());
  const uint64_t tenth = pass.events.back().t / 10;
  int expected = 0;  // the frame whose last presentation is the first at or after it
  for (const TraceEvent& e : pass.Presents()) {
    if (e.t >= tenth) {
      expected = e.frame;
      break;
    }
  }
  ASSERT_GT(expected, 1) << "the fade's first frame is before the tenth";
  for (const char* size : {"256", "64"}) {
    const ShellRun run = Thumbnail(input + " " + dir.File("thumb.png") + " " + size);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::optional<PngPicture> thumbnail = ReadThumbnail(dir.File("thumb.png"));
    ASSERT_TRUE(thumbnail);
    for (size_t i = 0; i < thumbnail->pixels.size(); i += 4) {
      // Grey 20 k as the 6-bit DAC shows it.
      ASSERT_EQ(thumbnail->pixels[i], WidenDac(uint8_t(20 * expected) >> 2))
          << size << ": pixel " << i / 4;
    }
  }
}

// Each thumbnail pixel is the mean of the area it covers. The outside check:
// ImageMagick's -scale, which averages the same way, of the frame shown.
TEST(Thumbnail, PixelsAreTheMeanOfTheAreaTheyCover) {
  TempDir dir;
  const std::string frames = dir.File("frames");
  ASSERT_EQ(RunShell(std::string(PALOMIRE_RECORD_BIN) + " " + kDemo + " --frames " + frames).status,
            0);
  const ShellRun run = Thumbnail(kDemo + " " + dir.File("thumb.png"));
  ASSERT_EQ(run.status, 0) << run.err;
  // The demo's frame at a tenth of its pass, 320x200 to 256x192 by area.
  const ShellRun compare =
      RunShell("for f in " + frames + "/*.png; do convert \"$f\" -scale '256x192!' " +
               "-depth 8 \"$f.box.png\"; compare -metric MAE \"$f.box.png\" " +
               dir.File("thumb.png") + " null: 2>&1; echo; done");
  // The smallest difference over the frames: the frame shown, up to rounding.
  double best = 1e9;
  std::istringstream lines(compare.out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) best = std::min(best, std::stod(line));
  }
  EXPECT_LT(best, 0.002 * 65535) << compare.out;
}

// A file the player gives up on before its first frame is whole (a chunk
// type it does not know, after the stamp) shows its postage stamp: six-cube
// colours, byte-run coded here, at the file's shape.
TEST(Thumbnail, APostageStampWhenThePlayerShowsNothing) {
  FlicBuilder b(flic::kFlcMagic, 200);
  std::vector<uint8_t> stamp = {63, 0, 100, 0, 1, 0};  // height, width, six-cube
  std::vector<uint8_t> rows;
  for (int y = 0; y < 63; ++y) {
    const uint8_t colour = y < 32 ? 180 : 5;  // 180: red 5, green 0, blue 0; 5: blue 5
    rows.insert(rows.end(), {1, 100, colour});
  }
  const uint32_t size = uint32_t(6 + rows.size());
  stamp.insert(stamp.end(), {uint8_t(size), uint8_t(size >> 8), 0, 0, 15, 0});
  stamp.insert(stamp.end(), rows.begin(), rows.end());
  b.AddFrame().Chunk(flic::PSTAMP, stamp).Chunk(14, {1, 2, 3, 4});
  TempDir dir;
  const std::string input = ReadOnlyInput(dir, "stamp.flc", b.Build());
  const ShellRun refused = RunShell(std::string(PALOMIRE_RECORD_BIN) + " " + input + " 2>&1");
  ASSERT_EQ(refused.out.rfind("Wrong type\n", 0), 0u) << refused.out;  // the player's own line
  const ShellRun run = Thumbnail(input + " " + dir.File("thumb.png"));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::optional<PngPicture> thumbnail = ReadThumbnail(dir.File("thumb.png"));
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(thumbnail->width, 100);  // the stamp's width, at 320x200's 4:3
  EXPECT_EQ(thumbnail->height, 75);
  const uint8_t* top = &thumbnail->pixels[0];
  const uint8_t* bottom = &thumbnail->pixels[size_t(74 * 100) * 4];
  EXPECT_EQ(std::vector<uint8_t>(top, top + 3), (std::vector<uint8_t>{213, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(bottom, bottom + 3), (std::vector<uint8_t>{0, 0, 213}));
}

// With a key, an RGBA thumbnail: transparent where only the key was, opaque
// where none of it was; auto finds it in the corners.
TEST(Thumbnail, TheKeyIndexIsTransparent) {
  std::vector<IndexedFrame> frames(1);
  frames[0].pixels.assign(320 * 200, 9);
  for (int y = 50; y < 150; ++y) {
    for (int x = 80; x < 240; ++x) frames[0].pixels[size_t(y) * 320 + x] = 4;
  }
  frames[0].palette[3 * 4] = 255;
  TempDir dir;
  const std::string input = ReadOnlyInput(dir, "key.flc", EncodeFlic(frames, FlicKind::kFlc, 10));
  for (const char* key : {"9", "auto"}) {
    SCOPED_TRACE(key);
    const ShellRun run =
        Thumbnail(input + " " + dir.File("thumb.png") + " 128 --transparent " + key);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::optional<PngPicture> thumbnail = ReadThumbnail(dir.File("thumb.png"));
    ASSERT_TRUE(thumbnail);
    EXPECT_STREQ(thumbnail->kind, "RGBA");
    ASSERT_EQ(thumbnail->width, 128);
    const auto pixel = [&](int x, int y) { return &thumbnail->pixels[size_t(y * 128 + x) * 4]; };
    EXPECT_EQ(pixel(0, 0)[3], 0);
    EXPECT_EQ(pixel(127, 95)[3], 0);
    EXPECT_EQ(pixel(64, 48)[3], 255);
    EXPECT_EQ(pixel(64, 48)[0], 255);
  }
}

// Hostile and broken files end in time with status 1 and no file: neither a
// file the player cannot read nor a FIFO that never delivers hangs it.
TEST(Thumbnail, BrokenFilesGiveNoThumbnailAndNoHang) {
  TempDir dir;
  const std::string png = dir.File("thumb.png");
  const std::vector<uint8_t> demo = ReadBytes(kDemo);
  const std::vector<uint8_t> header_only(demo.begin(), demo.begin() + 128);
  for (const std::string& input :
       {ReadOnlyInput(dir, "header-only.fli", header_only),
        ReadOnlyInput(dir, "text.flc", {'h', 'e', 'l', 'l', 'o'}), dir.File("missing.flc")}) {
    SCOPED_TRACE(input);
    const ShellRun run = Thumbnail(input + " " + png);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(png));
  }
  // Nobody ever writes the FIFO: the wall-clock bound ends the command.
  const std::string fifo = dir.File("fifo.flc");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Child::Options options;
  options.argv = {PALOMIRE_THUMBNAIL_BIN, fifo, png};
  Child child(options);
  ASSERT_TRUE(child.Wait(std::chrono::seconds(60)).has_value());
  EXPECT_EQ(child.killed_by(), SIGALRM);
  EXPECT_FALSE(std::filesystem::exists(png));
}

// A pass longer than the budget (65535 frames of a chunk each) still gives
// a thumbnail: the budget stands for the pass's end.
TEST(Thumbnail, APassLongerThanTheBudgetStillGivesAThumbnail) {
  FlicBuilder b(flic::kFlcMagic, 200);
  b.Speed(1);
  b.AddFrame().Chunk(flic::COLOR_256, {1, 0, 0, 1, 0, 255, 0}).Chunk(flic::BLACK, {});
  for (int i = 1; i < 65535; ++i) b.AddFrame().Chunk(flic::BLACK, {});
  TempDir dir;
  const std::string input = ReadOnlyInput(dir, "long.flc", b.Build());
  const ShellRun run = Thumbnail(input + " " + dir.File("thumb.png") + " 32");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::optional<PngPicture> thumbnail = ReadThumbnail(dir.File("thumb.png"));
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(thumbnail->width, 32);
}

TEST(ThumbnailCommandLine, BadArgumentsAreRefusedWithStatus2) {
  TempDir dir;
  for (const std::string& bad : std::vector<std::string>{
           "", kDemo, kDemo + " a.png 0", kDemo + " a.png 4097", kDemo + " a.png 12x",
           kDemo + " a.png 64 9", kDemo + " a.png --transparent 300", kDemo + " a.png --size 9",
           kDemo + " a.png --transparent"}) {
    const ShellRun run = RunShell("cd " + dir.path() + " && " + PALOMIRE_THUMBNAIL_BIN + " " + bad);
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << bad << ": " << run.err;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{}) << bad;
  }
}

}  // namespace
}  // namespace palomire::testing
