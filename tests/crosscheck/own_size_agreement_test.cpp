// Pictures of other sizes against ffmpeg: the player with --any-size, on
// files of every width and height the tests make, from 1x1 to the largest
// picture --any-size plays, must give ffmpeg's frames and palettes. Rows of
// odd width, skips past 255 pixels and changes at both ends of a row are in
// every file; FLI_COPY only where ffmpeg and the player read it alike (widths
// that are multiples of 4: known_differences_test has the others).

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "crosscheck_files.h"
#include "crosscheck_run.h"
#include "encode/chunk_encoders.h"
#include "encode/flic_encoder.h"
#include "support/delta_step_check.h"

namespace palomire::crosscheck {
namespace {

struct Size {
  int width;
  int height;
};

Bytes BlockPicture(Size size, int frame) {
  Bytes pixels = GradientPicture(size.height, size.width);
  const auto set = [&](int x, int y, int value) {
    if (x >= 0 && x < size.width && y >= 0 && y < size.height) {
      pixels[size_t(y) * size_t(size.width) + size_t(x)] = uint8_t(240 + value % 16);
    }
  };
  // A block moving down and right (round again at the far side), the pixels
  // at both ends of some rows, and lone pixels far into long rows.
  const int side = std::max(1, std::min(size.width, size.height) / 4);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      set((x + 3 * frame) % size.width, (y + 2 * frame) % size.height, frame + x);
    }
  }
  for (int y = frame % size.height; y < size.height; y += 7) {
    set(0, y, frame);
    set(size.width - 1, y, frame + 1);
  }
  set(size.width - 2, size.height - 1, frame + 2);
  for (int x = 256; x < size.width; x += 300) set(x, size.height / 2, frame);
  return pixels;
}

// Our encoder's FLC of the size: BYTE_RUN or FLI_COPY first, then word deltas
// and palette changes.
Bytes EncoderFile(Size size) {
  std::vector<IndexedFrame> frames;
  for (int f = 1; f <= 4; ++f) {
    IndexedFrame& frame = frames.emplace_back();
    frame.width = size.width;
    frame.height = size.height;
    frame.pixels = BlockPicture(size, f);
    frame.palette = SmoothPalette(f / 2);
  }
  return EncodeFlic(frames, FlicKind::kFlc, 70);
}

// Every chunk kind by hand at the size: DELTA_FLI and DELTA_FLC (our
// encoder's packets at this width), BLACK, BYTE_RUN of noise, FLI_COPY where
// the width is a multiple of 4, COLOR_64, and an empty DELTA_FLC.
Bytes HandBuilt(Size size) {
  HandBuiltFile file(flic::kFlcMagic, size.height, size.width);
  const Bytes first = GradientPicture(size.height, size.width);
  const Bytes second = BlockPicture(size, 1);
  const Bytes third = BlockPicture(size, 2);
  file.AddFrame().Chunk(flic::DELTA_FLI, EncodeByteDelta(first, second, size.width));
  file.AddFrame().Chunk(flic::DELTA_FLC, EncodeWordDelta(second, third, size.width));
  file.AddFrame().Chunk(flic::BLACK, {});
  file.AddFrame().Chunk(flic::BYTE_RUN,
                        EncodeByteRun(NoisePicture(size.height, 5, size.width), size.width));
  if (size.width % 4 == 0) {
    file.AddFrame().Chunk(flic::FLI_COPY, NoisePicture(size.height, 6, size.width));
  }
  file.AddFrame()
      .Chunk(flic::COLOR_64, ColorData({{3, {63, 0, 0, 0, 63, 0}}}))
      .Chunk(flic::DELTA_FLC, {0, 0});
  return file.Finish();
}

struct SizeCase {
  const char* name;
  Size size;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << c.name;
}

const SizeCase kSizes[] = {
    {"1x1", {1, 1}},
    {"3x5", {3, 5}},
    {"2x9", {2, 9}},
    {"33x73", {33, 73}},
    {"99x103", {99, 103}},
    {"100x100", {100, 100}},
    {"240x240", {240, 240}},
    {"321x200", {321, 200}},
    {"640x480", {640, 480}},
    {"641x481", {641, 481}},
    {"1920x1200", {1920, 1200}},
    // The largest pictures --any-size plays: 4 MiB of pixels, and 4096 wide.
    {"2048x2048", {2048, 2048}},
    {"4096x1024", {4096, 1024}},
};

class OwnSizeAgreement : public ::testing::TestWithParam<SizeCase> {
 protected:
  void ExpectAgreement(const Bytes& file, const std::string& name) {
    const BothRuns runs = DecodeBoth(file, name, /*any_size=*/true);
    ASSERT_EQ(runs.ffmpeg.failure, "") << "the cross-check needs ffmpeg";
    EXPECT_EQ(runs.ffmpeg.status, 0);
    EXPECT_EQ(runs.ffmpeg.messages, "");
    EXPECT_EQ(runs.ours.error_line, "");
    EXPECT_EQ(runs.ours.frames.size(), size_t(file[6] | file[7] << 8) + 1);  // and the ring frame
    const std::optional<Difference> difference =
        FirstDifference(runs.ours.frames, runs.ffmpeg.frames);
    EXPECT_FALSE(difference) << difference->what;
    EXPECT_TRUE(testing::ChunksEndAtTheirData(file, /*any_size=*/true));
  }
};

TEST_P(OwnSizeAgreement, EncoderFilesEqualFfmpegs) {
  ExpectAgreement(EncoderFile(GetParam().size), std::string("encoder-") + GetParam().name + ".flc");
}

TEST_P(OwnSizeAgreement, EveryChunkKindEqualsFfmpegs) {
  ExpectAgreement(HandBuilt(GetParam().size), std::string("chunks-") + GetParam().name + ".flc");
}

INSTANTIATE_TEST_SUITE_P(Sizes, OwnSizeAgreement, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                           return TestName(info.param.name);
                         });

}  // namespace
}  // namespace palomire::crosscheck
