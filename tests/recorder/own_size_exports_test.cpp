// palomire-record --any-size writes every export at the file's own size,
// larger than any VGA picture too: the PNG frames, the GIF and the WebP hold
// the file's pictures pixel for pixel, and --scale resizes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include "encode/flic_encoder.h"
#include "machine/vga_rgba.h"
#include "png/png_io.h"
#include "record/frame_files.h"
#include "recorder/gif_frames.h"
#include "recorder/webp_frames.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace palomire::testing {
namespace {

constexpr int kWidth = 641;  // odd, and more pixels than the VGA's largest picture
constexpr int kHeight = 481;

// Three frames: bands, then a block that moves, on a palette of grey steps.
std::vector<IndexedFrame> Frames() {
  std::vector<IndexedFrame> frames(3);
  for (size_t f = 0; f < frames.size(); ++f) {
    IndexedFrame& frame = frames[f];
    frame.width = kWidth;
    frame.height = kHeight;
    frame.pixels.resize(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool block = x >= 100 + 150 * int(f) && x < 180 + 150 * int(f) && y > 200 && y < 300;
        frame.pixels[size_t(y) * kWidth + x] = block ? 255 : uint8_t((x / 7 + y / 5) % 200);
      }
    }
    for (int i = 0; i < 256; ++i) {
      frame.palette[3 * i] = frame.palette[3 * i + 1] = uint8_t(i);
      frame.palette[3 * i + 2] = uint8_t(255 - i);
    }
  }
  return frames;
}

// The frame's colours as the DAC shows them (6 bits each), 0xRRGGBB, scaled
// to width x height by nearest neighbour.
std::vector<uint32_t> FrameRgb(const IndexedFrame& frame, int width, int height) {
  std::array<uint8_t, 768> dac;
  for (size_t i = 0; i < dac.size(); ++i) dac[i] = frame.palette[i] >> 2;
  const std::array<uint8_t, 768> colours = DacToRgb8(dac);
  std::vector<uint32_t> rgb(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t i =
          frame.pixels[size_t(y * frame.height / height) * frame.width + x * frame.width / width];
      const uint8_t* c = &colours[3 * size_t{i}];
      rgb[size_t(y) * width + x] = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    }
  }
  return rgb;
}

struct Recorded {
  std::vector<IndexedFrame> frames = Frames();
  TempDir dir;
  std::string file = dir.Write("wide.flc", EncodeFlic(frames, FlicKind::kFlc, 50));
};

TEST(OwnSizeExports, PngFramesGifAndWebpHoldTheFilesPicturesAtItsSize) {
  const Recorded r;
  const ShellRun run = RunShell(std::string(PALOMIRE_RECORD_BIN) + " " + r.file +
                                " --any-size --frames " + r.dir.File("frames") + " --gif " +
                                r.dir.File("out.gif") + " --webp " + r.dir.File("out.webp"));
  ASSERT_EQ(run.status, 0) << run.err;
  for (size_t f = 0; f < r.frames.size(); ++f) {
    const std::string name = FramePath(r.dir.File("frames"), f + 1);
    std::string error;
    const std::optional<IndexedImage> png = ReadIndexedPng(name, &error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(std::tie(png->width, png->height), std::tie(kWidth, kHeight));
    EXPECT_EQ(png->pixels, r.frames[f].pixels) << name;
  }
  std::string error;
  const std::optional<DecodedGif> gif = DecodeGif(r.dir.File("out.gif"), &error);
  ASSERT_TRUE(gif) << error;
  EXPECT_EQ(std::tie(gif->width, gif->height), std::tie(kWidth, kHeight));
  ASSERT_EQ(gif->frames.size(), r.frames.size());
  for (size_t f = 0; f < r.frames.size(); ++f) {
    EXPECT_EQ(gif->frames[f].rgb, FrameRgb(r.frames[f], kWidth, kHeight)) << "GIF frame " << f;
  }
  const std::optional<DecodedWebp> webp = DecodeWebp(r.dir.File("out.webp"), &error);
  ASSERT_TRUE(webp) << error;
  EXPECT_EQ(std::tie(webp->width, webp->height), std::tie(kWidth, kHeight));
  const std::vector<WebpFrame> shown = DistinctFrames(webp->frames);
  ASSERT_EQ(shown.size(), r.frames.size());
  for (size_t f = 0; f < r.frames.size(); ++f) {
    std::vector<uint32_t> argb = FrameRgb(r.frames[f], kWidth, kHeight);
    for (uint32_t& pixel : argb) pixel |= 0xFF000000;
    EXPECT_EQ(shown[f].argb, argb) << "WebP frame " << f;
  }
}

TEST(OwnSizeExports, ScaleResizesTheGif) {
  const Recorded r;
  const ShellRun run = RunShell(std::string(PALOMIRE_RECORD_BIN) + " " + r.file +
                                " --any-size --scale 1282x962 --gif " + r.dir.File("out.gif"));
  ASSERT_EQ(run.status, 0) << run.err;
  std::string error;
  const std::optional<DecodedGif> gif = DecodeGif(r.dir.File("out.gif"), &error);
  ASSERT_TRUE(gif) << error;
  EXPECT_EQ(std::tie(gif->width, gif->height), std::make_tuple(1282, 962));
  ASSERT_EQ(gif->frames.size(), r.frames.size());
  EXPECT_EQ(gif->frames.back().rgb, FrameRgb(r.frames.back(), 1282, 962));
}

// The video: a lossless .mkv holds the pictures at the file's size and shape;
// an .mp4's 4:2:0 chroma gets a black line more on each odd side, at the
// same shape.
TEST(OwnSizeExports, VideosTakeTheFilesSizeAndShape) {
  const Recorded r;
  for (const auto& [name, width, height] :
       {std::tuple{"out.mkv", kWidth, kHeight}, std::tuple{"out.mp4", kWidth + 1, kHeight + 1}}) {
    SCOPED_TRACE(name);
    const std::string video = r.dir.File(name);
    const ShellRun run = RunShell(std::string(PALOMIRE_RECORD_BIN) + " " + r.file +
                                  " --any-size --video " + video + " --rate 20");
    ASSERT_EQ(run.status, 0) << run.err;
    const ShellRun probe = RunShell(
        "ffprobe -v error -select_streams v -show_entries stream=width,height,display_aspect_ratio "
        "-of default=nw=1 " +
        video);
    ASSERT_EQ(probe.status, 0) << probe.err;
    const std::string size =
        "width=" + std::to_string(width) + "\nheight=" + std::to_string(height) + "\n";
    ASSERT_EQ(probe.out.substr(0, size.size()), size) << probe.out;
    // The container keeps the shape as a ratio of its own (an .mp4's rounds
    // 641:481 on 642x482 to 4:3, 0.05% off).
    int aspect_w = 0, aspect_h = 0;
    ASSERT_EQ(std::sscanf(probe.out.c_str() + size.size(), "display_aspect_ratio=%d:%d", &aspect_w,
                          &aspect_h),
              2)
        << probe.out;
    EXPECT_NEAR(double(aspect_w) / aspect_h, double(kWidth) / kHeight, 0.001) << probe.out;
  }
  const std::string raw = r.dir.File("frames.rgb");
  const ShellRun decode = RunShell("ffmpeg -v error -i " + r.dir.File("out.mkv") +
                                   " -f rawvideo -pix_fmt rgb24 " + raw);
  ASSERT_EQ(decode.status, 0) << decode.err;
  std::ifstream in(raw, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  const size_t frame_bytes = size_t(kWidth) * kHeight * 3;
  ASSERT_GE(bytes.size(), frame_bytes);
  std::vector<uint32_t> last(size_t(kWidth) * kHeight);
  const uint8_t* p = &bytes[bytes.size() - frame_bytes];
  for (size_t i = 0; i < last.size(); ++i) {
    last[i] = uint32_t{p[3 * i]} << 16 | uint32_t{p[3 * i + 1]} << 8 | p[3 * i + 2];
  }
  EXPECT_EQ(last, FrameRgb(r.frames.back(), kWidth, kHeight));
}

}  // namespace
}  // namespace palomire::testing
