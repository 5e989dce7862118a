// Whole files from the encoder played by the whole player: every recorded
// picture is the input frame's indices, every DAC the input palette at 6 bits.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "encode/flic_encoder.h"
#include "support/delta_step_check.h"
#include "support/record_harness.h"

namespace palomire::samples_test {
namespace {

constexpr int kWidth = 320;

using Rng = std::mt19937;

int Uniform(Rng& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

void FillRect(std::vector<uint8_t>& pixels, int x, int y, int w, int h, Rng* noise, uint8_t c) {
  for (int row = y; row < y + h; ++row) {
    for (int col = x; col < x + w; ++col) {
      pixels[size_t(row) * kWidth + size_t(col)] = noise ? uint8_t(Uniform(*noise, 0, 255)) : c;
    }
  }
}

// A random rectangle inside the picture, filled flat or with noise.
void RandomRect(std::vector<uint8_t>& pixels, int height, Rng& rng) {
  const int w = Uniform(rng, 1, kWidth), h = Uniform(rng, 1, std::min(height, 120));
  const int x = Uniform(rng, 0, kWidth - w), y = Uniform(rng, 0, height - h);
  const bool noisy = Uniform(rng, 0, 1) == 1;
  FillRect(pixels, x, y, w, h, noisy ? &rng : nullptr, uint8_t(Uniform(rng, 0, 255)));
}

// The next picture: what changes from one frame to the next in real
// animations (a few areas, scattered pixels, nothing, everything), and the
// places decoders get wrong (corners, the last pixel, the lines about 200).
std::vector<uint8_t> NextPicture(std::vector<uint8_t> pixels, int height, Rng& rng) {
  switch (Uniform(rng, 0, 5)) {
    case 0:
      for (int n = Uniform(rng, 1, 4); n > 0; --n) RandomRect(pixels, height, rng);
      break;
    case 1:
      for (int n = Uniform(rng, 1, 300); n > 0; --n) {
        pixels[size_t(Uniform(rng, 0, int(pixels.size()) - 1))] = uint8_t(Uniform(rng, 0, 255));
      }
      break;
    case 2:  // unchanged
      break;
    case 3:
      FillRect(pixels, 0, 0, kWidth, height, &rng, 0);
      break;
    case 4: {
      const uint8_t c = uint8_t(Uniform(rng, 0, 255));
      pixels.front() ^= c | 1;
      pixels.back() ^= c | 1;
      pixels[size_t(kWidth) - 1] ^= 0x80;
      pixels[size_t(height - 1) * kWidth] ^= 0x40;
      FillRect(pixels, 7, 197, 33, std::min(6, height - 197), nullptr, c);
      break;
    }
    default:
      FillRect(pixels, Uniform(rng, 0, 300), 0, 20, height, nullptr, uint8_t(Uniform(rng, 0, 255)));
      break;
  }
  return pixels;
}

// The next palette: a few entries, none, all, or only bits below the DAC's 6.
std::array<uint8_t, 768> NextPalette(std::array<uint8_t, 768> palette, Rng& rng) {
  switch (Uniform(rng, 0, 3)) {
    case 0:
      for (int n = Uniform(rng, 1, 20); n > 0; --n) {
        palette[size_t(Uniform(rng, 0, 767))] = uint8_t(Uniform(rng, 0, 255));
      }
      palette[0] ^= 0x04;
      palette[767] ^= 0x08;
      break;
    case 1:  // unchanged
      break;
    case 2:
      for (uint8_t& v : palette) v = uint8_t(Uniform(rng, 0, 255));
      break;
    default:
      for (uint8_t& v : palette) v ^= 0x03;
      break;
  }
  return palette;
}

// Frame 1 is a few rectangles, or noise (which does not compress).
std::vector<IndexedFrame> RandomAnimation(int height, int count, bool palette_per_frame,
                                          bool noise_first, uint32_t seed) {
  Rng rng(seed);
  IndexedFrame frame{height, std::vector<uint8_t>(size_t(kWidth) * size_t(height), 0), {}};
  if (noise_first) {
    FillRect(frame.pixels, 0, 0, kWidth, height, &rng, 0);
  } else {
    for (int n = 0; n < 6; ++n) RandomRect(frame.pixels, height, rng);
  }
  for (uint8_t& v : frame.palette) v = uint8_t(Uniform(rng, 0, 255));
  std::vector<IndexedFrame> frames{frame};
  while (int(frames.size()) < count) {
    frame.pixels = NextPicture(frame.pixels, height, rng);
    if (palette_per_frame) frame.palette = NextPalette(frame.palette, rng);
    frames.push_back(frame);
  }
  return frames;
}

// Where a recorded picture first differs from the frame, or "" when it does not.
std::string PictureDifference(const ScanoutImage& picture, const IndexedFrame& frame) {
  if (picture.width != kWidth || picture.height != frame.height) {
    return "size " + std::to_string(picture.width) + "x" + std::to_string(picture.height);
  }
  const auto [want, got] =
      std::mismatch(frame.pixels.begin(), frame.pixels.end(), picture.pixels.begin());
  if (want == frame.pixels.end()) return "";
  const size_t at = size_t(want - frame.pixels.begin());
  return "pixel (" + std::to_string(at % kWidth) + ", " + std::to_string(at / kWidth) + ") is " +
         std::to_string(*got) + ", not " + std::to_string(*want);
}

std::string PaletteDifference(const ScanoutImage& picture, const IndexedFrame& frame) {
  for (size_t i = 0; i < 768; ++i) {
    if (picture.dac[i] != frame.palette[i] >> 2) {
      return "DAC entry " + std::to_string(i / 3) + " component " + std::to_string(i % 3) + " is " +
             std::to_string(picture.dac[i]) + ", not " + std::to_string(frame.palette[i] >> 2);
    }
  }
  return "";
}

struct RoundTripCase {
  const char* name;
  FlicKind kind;
  int height;
  bool palette_per_frame;
  bool noise_first;
  int frames;
  uint32_t seed;
};

const RoundTripCase kCases[] = {
    {"FLI, one palette", FlicKind::kFli, 200, false, false, 10, 11},
    {"FLI, palette per frame", FlicKind::kFli, 200, true, false, 10, 12},
    {"FLC 200, one palette", FlicKind::kFlc, 200, false, false, 10, 13},
    {"FLC 200, palette per frame", FlicKind::kFlc, 200, true, false, 10, 14},
    {"FLC 400, one palette", FlicKind::kFlc, 400, false, false, 10, 15},
    {"FLC 400, palette per frame", FlicKind::kFlc, 400, true, false, 10, 16},
    {"FLC 400, noise, two frames", FlicKind::kFlc, 400, true, true, 2, 17},
    {"FLI, noise, one frame", FlicKind::kFli, 200, false, true, 1, 18},
};

// Two passes: the second starts over at frame 1 on top of the last frame, so
// it must show the first pass's pictures again.
TEST(FileRoundTrip, RecordedFramesEqualTheInputFrames) {
  for (const RoundTripCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<IndexedFrame> frames =
        RandomAnimation(c.height, c.frames, c.palette_per_frame, c.noise_first, c.seed);
    const std::vector<uint8_t> file = EncodeFlic(frames, c.kind, 10);
    EXPECT_TRUE(testing::ChunksEndAtTheirData(file));
    const testing::Recording recording = testing::RecordBytes(file, {}, 2);
    ASSERT_EQ(recording.status, 0) << recording.ErrorLine();
    ASSERT_EQ(recording.pictures.size(), 2 * frames.size());
    for (size_t i = 0; i < recording.pictures.size(); ++i) {
      const IndexedFrame& frame = frames[i % frames.size()];
      const std::string where = "pass " + std::to_string(i / frames.size() + 1) + " frame " +
                                std::to_string(i % frames.size() + 1);
      EXPECT_EQ(PictureDifference(recording.pictures[i], frame), "") << where;
      EXPECT_EQ(PaletteDifference(recording.pictures[i], frame), "") << where;
    }
  }
}

}  // namespace
}  // namespace palomire::samples_test
