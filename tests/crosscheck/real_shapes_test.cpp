// Files in the shapes real files of other sizes come in (unit and scenery
// animations of strategy games, made by their own tools), each played with
// --any-size against ffmpeg and read by palomire-info: the frames the header
// counts must be ffmpeg's, and palomire-info must find what it finds in such
// files and nothing else. The files are made here in those shapes.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "crosscheck_files.h"
#include "crosscheck_run.h"
#include "encode/chunk_encoders.h"
#include "inspect/flic_inspection.h"

namespace palomire::crosscheck {
namespace {

constexpr int kWidth = 105;  // odd, as many such files are
constexpr int kHeight = 125;
constexpr int kFrames = 8;

struct Shapes {
  bool odd_sizes_unpadded = false;     // chunks of odd size with no pad byte after them
  bool reserved_header = false;        // header bytes 88-127 not 0
  bool byte_run_first = false;         // frame 1's BYTE_RUN before its COLOR_256
  bool no_ring_frame = false;          // and a second-frame field of 0
  bool key_frames_after = false;       // eight frame records after the counted ones
  bool empty_deltas = false;           // frames that change nothing: DELTA_FLC of size 8
  bool frame_delays = false;           // a delay in each frame header's reserved word
  bool packet_counts_unset = false;    // BYTE_RUN packet counts left at CDh
  bool last_chunk_size_unset = false;  // frame 1's last chunk of size CDCDCDCDh
};

Bytes Picture(int frame) {
  Bytes pixels(size_t(kWidth) * kHeight, 0);  // the transparent colour around a sprite
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int dx = x - kWidth / 2 - frame, dy = y - kHeight / 2;
      if (dx * dx + dy * dy < 900) pixels[size_t(y * kWidth + x)] = uint8_t(1 + (x + y) % 50);
    }
  }
  return pixels;
}

// BYTE_RUN with every line's packet count byte at `count`, as encoders that
// leave it unset write it (readers count the pixels instead).
Bytes ByteRun(const Bytes& picture, std::optional<uint8_t> count) {
  Bytes data = EncodeByteRun(picture, kWidth);
  if (!count) return data;
  size_t at = 0;
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t packets = data[at];
    data[at++] = *count;
    for (int i = 0; i < packets; ++i) {
      const int8_t n = int8_t(data[at++]);
      at += n > 0 ? 1 : size_t(-n);
    }
  }
  return data;
}

Bytes ShapedFile(const Shapes& s) {
  FlicBuilder builder(flic::kFlcMagic, kHeight);
  builder.Set16(flic::kHeaderWidth, kWidth).Speed(80);
  const std::optional<uint8_t> count =
      s.packet_counts_unset ? std::optional<uint8_t>(0xCD) : std::nullopt;
  const auto add = [&](RawFrame frame) {
    if (s.frame_delays) frame.delay = 80;
    if (s.odd_sizes_unpadded) {
      for (RawChunk& chunk : frame.chunks) chunk.pad = false;
    }
    builder.frames().push_back(std::move(frame));
  };

  std::array<uint8_t, 768> palette = SmoothPalette(0);
  palette[0] = 255, palette[1] = 0, palette[2] = 255;  // magenta, as such sprites have
  RawFrame first;
  RawFrame colors, picture;
  colors.Chunk(flic::COLOR_256, EncodeColorData(palette, nullptr));
  picture.Chunk(flic::BYTE_RUN, ByteRun(Picture(0), count));
  first.chunks = s.byte_run_first ? std::vector{picture.chunks[0], colors.chunks[0]}
                                  : std::vector{colors.chunks[0], picture.chunks[0]};
  if (s.last_chunk_size_unset) first.chunks.back().size = 0xCDCDCDCD;
  add(first);
  // The picture each frame shows; with empty deltas every third one holds
  // the one before.
  std::vector<int> shown = {0};
  for (int f = 1; f < kFrames; ++f)
    shown.push_back(s.empty_deltas && f % 3 == 0 ? shown.back() : f);
  for (int f = 1; f < kFrames; ++f) {
    RawFrame frame;
    frame.Chunk(flic::DELTA_FLC, shown[size_t(f)] == shown[size_t(f) - 1]
                                     ? Bytes{0, 0}  // no lines: a chunk of size 8
                                     : EncodeWordDelta(Picture(shown[size_t(f) - 1]),
                                                       Picture(shown[size_t(f)]), kWidth));
    add(frame);
  }
  builder.Set16(flic::kHeaderFrameCount, kFrames);
  if (!s.no_ring_frame) {
    RawFrame ring;
    ring.Chunk(flic::DELTA_FLC, EncodeWordDelta(Picture(shown.back()), Picture(0), kWidth));
    add(ring);
    builder.Set32(flic::kHeaderSecondFrame, uint32_t(builder.FrameOffset(1)));
  }
  if (s.key_frames_after) {
    for (int direction = 1; direction <= 8; ++direction) {
      RawFrame key;
      key.Chunk(flic::BYTE_RUN, ByteRun(Picture(10 * direction), count));
      add(key);
    }
  }
  if (s.reserved_header) {
    for (size_t at = 88; at < 128; at += 2) builder.Set16(at, uint16_t(0xF1F2 + at));
  }
  Bytes file = builder.Build();
  // Build counts every record as a frame; the header counts the animation's.
  file[6] = kFrames;
  file[7] = 0;
  return file;
}

struct ShapeCase {
  const char* name;
  Shapes shapes;
  std::set<FindingKind> findings;  // what palomire-info --any-size finds
};

void PrintTo(const ShapeCase& c, std::ostream* out) {
  *out << c.name;
}

const ShapeCase kShapes[] = {
    {"plain", {}, {}},
    {"odd-sizes-unpadded", {.odd_sizes_unpadded = true}, {}},
    {"reserved-header", {.reserved_header = true}, {}},
    {"byte-run-first", {.byte_run_first = true}, {}},
    {"no-ring-frame", {.no_ring_frame = true}, {FindingKind::kRingFrameMissing}},
    // The first record after the counted ones is read as the ring frame.
    {"key-frames-after", {.key_frames_after = true}, {FindingKind::kBytesAfterRingFrame}},
    {"empty-deltas", {.empty_deltas = true}, {}},
    {"frame-delays", {.frame_delays = true}, {}},
    {"packet-counts-unset", {.packet_counts_unset = true}, {}},
    {"last-chunk-size-unset", {.last_chunk_size_unset = true}, {FindingKind::kChunkPastFrame}},
    {"all-together",
     {true, true, true, true, true, true, true, true, true},
     {FindingKind::kChunkPastFrame, FindingKind::kRingFrameWrong,
      FindingKind::kBytesAfterRingFrame}},
};

class RealShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(RealShapes, CountedFramesEqualFfmpegs) {
  const Bytes file = ShapedFile(GetParam().shapes);
  const BothRuns runs = DecodeBoth(file, std::string(GetParam().name) + ".flc", true);
  ASSERT_EQ(runs.ffmpeg.failure, "") << "the cross-check needs ffmpeg";
  EXPECT_EQ(runs.ffmpeg.status, 0);
  EXPECT_EQ(runs.ours.error_line, "");
  ASSERT_GE(runs.ours.frames.size(), size_t(kFrames));
  ASSERT_GE(runs.ffmpeg.frames.size(), size_t(kFrames));
  const std::vector<DecodedFrame> ours(runs.ours.frames.begin(),
                                       runs.ours.frames.begin() + kFrames);
  const std::vector<DecodedFrame> ffmpeg(runs.ffmpeg.frames.begin(),
                                         runs.ffmpeg.frames.begin() + kFrames);
  const std::optional<Difference> difference = FirstDifference(ours, ffmpeg);
  EXPECT_FALSE(difference) << difference->what;
  // And the frames are the pictures made: the sprite moves.
  EXPECT_NE(ours[0].pixels, ours[1].pixels);
}

TEST_P(RealShapes, InfoFindsWhatSuchFilesHold) {
  const Inspection inspection = InspectFlic(ShapedFile(GetParam().shapes), nullptr, true);
  std::set<FindingKind> kinds;
  std::string texts;
  for (const Finding& f : inspection.findings) {
    kinds.insert(f.kind);
    texts += std::string(FindingName(f.kind)) + ": " + f.text + "\n";
  }
  EXPECT_EQ(kinds, GetParam().findings) << texts;
  // Every counted frame was decoded: the walk went through them all.
  int decoded = 0;
  for (const FrameReport& frame : inspection.frames) {
    decoded += !frame.ring && std::all_of(frame.chunks.begin(), frame.chunks.end(),
                                          [](const ChunkReport& c) { return c.decoded; });
  }
  EXPECT_EQ(decoded, kFrames);
  EXPECT_EQ(inspection.frames[0].delay, GetParam().shapes.frame_delays ? 80 : 0);
}

INSTANTIATE_TEST_SUITE_P(Files, RealShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) {
                           return TestName(info.param.name);
                         });

}  // namespace
}  // namespace palomire::crosscheck
