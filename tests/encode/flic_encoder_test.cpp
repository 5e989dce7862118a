// Whole files from EncodeFlic: the container, and the frames played back.

#include "encode/flic_encoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>

#include "encode_test_util.h"
#include "support/record_harness.h"

namespace palomire::encode_test {
namespace {

std::array<uint8_t, 768> RampPalette(uint8_t offset) {
  std::array<uint8_t, 768> palette;
  for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i + offset);
  return palette;
}

// Frames of moving stripes with a square that wanders; the palette changes
// where `palette_changes` says.
std::vector<IndexedFrame> Animation(int height, int count, std::vector<bool> palette_changes = {}) {
  std::vector<IndexedFrame> frames;
  uint8_t palette_offset = 0;
  for (int f = 0; f < count; ++f) {
    IndexedFrame frame{height, StripePicture(height, 8, 5), {}};
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) frame.pixels[size_t(y + 5 * f) * 320 + x + 9 * f] = 200;
    if (size_t(f) < palette_changes.size() && palette_changes[f]) palette_offset += 4;
    frame.palette = RampPalette(palette_offset);
    frames.push_back(std::move(frame));
  }
  return frames;
}

std::array<uint8_t, 768> Dac(const std::array<uint8_t, 768>& rgb8) {
  std::array<uint8_t, 768> dac;
  for (int i = 0; i < 768; ++i) dac[i] = uint8_t(rgb8[i] >> 2);
  return dac;
}

struct FileCase {
  const char* name;
  FlicKind kind;
  int height;
};
const FileCase kFiles[] = {
    {"FLI", FlicKind::kFli, 200},
    {"FLC 200", FlicKind::kFlc, 200},
    {"FLC 400", FlicKind::kFlc, 400},
};

TEST(EncodeFlic, FramesPlayBackAndTheRingFrameReturnsToFrameOne) {
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    const std::vector<IndexedFrame> frames = Animation(c.height, 6, {false, false, true, true});
    const Bytes file = EncodeFlic(frames, c.kind, 70);
    const PlayedFlic played = PlayFlic(file);
    ASSERT_EQ(played.problem, "");
    ASSERT_EQ(played.frames.size(), frames.size() + 1);  // the ring frame
    EXPECT_EQ(U16(file, 6), frames.size());              // not counted
    for (size_t i = 0; i <= frames.size(); ++i) {
      const IndexedFrame& expected = frames[i % frames.size()];
      EXPECT_EQ(played.frames[i].pixels, expected.pixels) << "frame " << i + 1;
      EXPECT_EQ(played.frames[i].palette, Dac(expected.palette)) << "frame " << i + 1;
    }
  }
}

TEST(EncodeFlic, HeaderFields) {
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    const std::vector<IndexedFrame> frames = Animation(c.height, 3);
    const Bytes file = EncodeFlic(frames, c.kind, 70);
    const bool fli = c.kind == FlicKind::kFli;
    EXPECT_EQ(U32(file, 0), file.size());
    EXPECT_EQ(U16(file, 4), fli ? 0xAF11 : 0xAF12);
    EXPECT_EQ(U16(file, 6), 3);
    EXPECT_EQ(U16(file, 8), 320);
    EXPECT_EQ(U16(file, 10), c.height);
    EXPECT_EQ(U16(file, 12), 8);
    EXPECT_EQ(U16(file, 14), 3);
    EXPECT_EQ(U32(file, 16), fli ? 5u : 70u);  // FLI: 1/70 s, in 32 bits as the player reads it
    EXPECT_EQ(U32(file, 80), 128u);
    EXPECT_EQ(U32(file, 84), fli ? 0u : 128 + U32(file, 128));
  }
}

TEST(EncodeFlic, FliSpeedIsRoundedToSeventiethsOfASecondButNeverToZero) {
  const struct {
    int ms;
    uint16_t ticks;
  } cases[] = {{0, 0},  {1, 1},  {6, 1},   {7, 1},     {8, 1},
               {14, 1}, {70, 5}, {100, 7}, {1000, 70}, {936221, 65535}};
  for (const auto& c : cases) {
    EXPECT_EQ(FliSpeedTicks(c.ms), c.ticks) << c.ms << " ms";
    EXPECT_EQ(U32(EncodeFlic(Animation(200, 1), FlicKind::kFli, c.ms), 16), c.ticks) << c.ms;
  }
  EXPECT_EQ(MaxSpeedMs(FlicKind::kFli), 936221);
  EXPECT_THROW(FliSpeedTicks(936222), std::out_of_range);
  EXPECT_THROW(FliSpeedTicks(-1), std::out_of_range);
}

TEST(EncodeFlic, FlcSpeedIsStoredAsItIs) {
  EXPECT_EQ(MaxSpeedMs(FlicKind::kFlc), 2147483647);
  for (int ms : {0, 1, 70, 2147483647}) {
    EXPECT_EQ(U32(EncodeFlic(Animation(200, 1), FlicKind::kFlc, ms), 16), uint32_t(ms));
  }
}

// Every frame's chunk types: palette only where it changed; a delta of no
// lines where nothing changed, so that the frame still lasts one chunk's wait.
TEST(EncodeFlic, ChunksOnlyForWhatChanged) {
  std::vector<IndexedFrame> frames = Animation(200, 1);
  frames.push_back(frames[0]);  // nothing changes
  frames.push_back(frames[0]);
  frames.back().palette[5] ^= 0x40;  // the palette only
  frames.push_back(frames.back());
  frames.back().pixels[1000] ^= 1;  // the picture only
  const struct {
    FlicKind kind;
    std::vector<std::vector<uint16_t>> types;
  } cases[] = {
      {FlicKind::kFli, {{11, 15}, {12}, {11}, {12}, {11, 12}}},
      {FlicKind::kFlc, {{4, 15}, {7}, {4}, {7}, {4, 7}}},
  };
  for (const auto& c : cases) {
    const PlayedFlic played = PlayFlic(EncodeFlic(frames, c.kind, 70));
    ASSERT_EQ(played.problem, "");
    ASSERT_EQ(played.frames.size(), c.types.size());
    for (size_t i = 0; i < c.types.size(); ++i) {
      EXPECT_EQ(played.frames[i].chunk_types, c.types[i]) << "frame " << i + 1;
    }
  }
}

TEST(EncodeFlic, FliPaletteChangeBelowSixBitsIsNoChange) {
  std::vector<IndexedFrame> frames = Animation(200, 2);
  frames[1].palette = frames[0].palette;
  frames[1].palette[0] ^= 1;  // the same 6-bit value
  const PlayedFlic fli = PlayFlic(EncodeFlic(frames, FlicKind::kFli, 70));
  ASSERT_EQ(fli.problem, "");
  EXPECT_EQ(fli.frames[1].chunk_types, std::vector<uint16_t>{12});
  // An FLC stores 8-bit values, so the change is written.
  const PlayedFlic flc = PlayFlic(EncodeFlic(frames, FlicKind::kFlc, 70));
  ASSERT_EQ(flc.problem, "");
  EXPECT_EQ(flc.frames[1].chunk_types, (std::vector<uint16_t>{4, 7}));
}

TEST(EncodeFlic, FirstFrameIsUncompressedWhenThatIsSmaller) {
  std::mt19937 rng(7);
  for (int height : {200, 400}) {
    const std::vector<IndexedFrame> noise = {{height, NoisePicture(height, rng), RampPalette(0)}};
    const PlayedFlic played = PlayFlic(EncodeFlic(noise, FlicKind::kFlc, 70));
    ASSERT_EQ(played.problem, "");
    EXPECT_EQ(played.frames[0].chunk_types, (std::vector<uint16_t>{4, 16}));
    EXPECT_EQ(played.frames[0].pixels, noise[0].pixels);
  }
}

// Readers with a 64000-byte chunk buffer take every chunk: a picture whose
// delta would be larger is written whole, as BYTE_RUN when that fits, else as
// FLI_COPY, which such readers read straight into the picture. The first
// frame too.
TEST(EncodeFlic, PictureChunksFitA64000ByteChunkBuffer) {
  std::mt19937 rng(9);
  // Every pixel changes: runs of 3 make deltas of 64604 (DELTA_FLI) or 65200
  // (DELTA_FLC) bytes at 200 lines and a BYTE_RUN of 43200.
  const auto runs_of_3 = [](int h, std::mt19937&) { return StripePicture(h, 3, 2); };
  const auto noise = [](int h, std::mt19937& rng) { return NoisePicture(h, rng); };
  const auto flat = [](int h, std::mt19937&) { return FlatPicture(h, 9); };
  const struct {
    const char* name;
    FlicKind kind;
    int height;
    std::function<Bytes(int, std::mt19937&)> first, second;
    uint16_t first_type, second_type;
  } cases[] = {
      {"FLI, runs of 3", FlicKind::kFli, 200, flat, runs_of_3, 15, 15},
      {"FLC 200, runs of 3", FlicKind::kFlc, 200, flat, runs_of_3, 15, 15},
      {"FLC 400, runs of 3", FlicKind::kFlc, 400, runs_of_3, flat, 16, 7},
      {"FLI, noise", FlicKind::kFli, 200, flat, noise, 15, 16},
      {"FLC 200, noise", FlicKind::kFlc, 200, noise, flat, 16, 7},
      {"FLC 400, noise", FlicKind::kFlc, 400, flat, noise, 15, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<IndexedFrame> frames(2);
    frames[0] = {c.height, c.first(c.height, rng), RampPalette(0)};
    frames[1] = {c.height, c.second(c.height, rng), RampPalette(0)};
    const PlayedFlic played = PlayFlic(EncodeFlic(frames, c.kind, 70));
    ASSERT_EQ(played.problem, "");
    ASSERT_EQ(played.frames.size(), 3u);
    EXPECT_EQ(played.frames[0].chunk_types.back(), c.first_type);
    EXPECT_EQ(played.frames[1].chunk_types, std::vector<uint16_t>{c.second_type});
    for (size_t f = 0; f < played.frames.size(); ++f) {
      EXPECT_EQ(played.frames[f].pixels, frames[f % 2].pixels) << "frame " << f + 1;
      const PlayedFrame& frame = played.frames[f];
      for (size_t i = 0; i < frame.chunk_types.size(); ++i) {
        if (frame.chunk_types[i] != 16) {
          EXPECT_LE(frame.chunk_data_bytes[i], 64000u) << "frame " << f + 1;
        }
      }
    }
  }
}

TEST(EncodeFlic, ChunksArePaddedToEvenSizesWithThePadCounted) {
  // 199 flat rows of 7 bytes (runs of 127, 127, 66) and one row of 10 bytes
  // (a literal of 2, runs of 127, 127, 64) make odd BYTE_RUN data.
  std::vector<IndexedFrame> frames = Animation(200, 1);
  frames[0].pixels.assign(64000, 3);
  frames[0].pixels[0] = 9;
  frames[0].pixels[1] = 8;
  const Bytes file = EncodeFlic(frames, FlicKind::kFli, 70);
  const size_t chunk = 128 + 16 + 6 + 2 + 2 + 768;  // the BYTE_RUN after the palette
  ASSERT_EQ(U16(file, chunk + 4), 15);
  const size_t data_bytes = 10 + 199 * 7;
  EXPECT_EQ(U32(file, chunk), 6 + data_bytes + 1);
  EXPECT_EQ(file[chunk + 6 + data_bytes], 0);  // the pad
  EXPECT_EQ(PlayFlic(file).problem, "");       // frame sizes add up, pads included
}

TEST(EncodeFlic, SingleFrameGetsARingFrameThatChangesNothing) {
  const Bytes file = EncodeFlic(Animation(200, 1), FlicKind::kFlc, 70);
  const PlayedFlic played = PlayFlic(file);
  ASSERT_EQ(played.problem, "");
  ASSERT_EQ(played.frames.size(), 2u);
  EXPECT_EQ(played.frames[1].chunk_types, std::vector<uint16_t>{7});
  EXPECT_EQ(U32(file, 84), file.size() - 16 - 6 - 2);  // the ring frame: header, chunk, data
}

// A frame held for a while (the same picture twice) is shown for its time by
// the player, which waits after every chunk.
TEST(EncodeFlic, AnUnchangedFrameLastsItsTimeInThePlayer) {
  for (FlicKind kind : {FlicKind::kFli, FlicKind::kFlc}) {
    std::vector<IndexedFrame> frames = Animation(200, 2);
    frames.insert(frames.begin() + 1, frames[0]);  // frame 2 holds frame 1's picture
    const testing::Recording r = testing::RecordBytes(EncodeFlic(frames, kind, 70));
    ASSERT_EQ(r.status, 0);
    std::vector<uint64_t> frame_ends;  // the tick of each frame's last presentation
    for (const TraceEvent& e : r.Presents()) {
      if (frame_ends.size() < size_t(e.frame)) frame_ends.resize(size_t(e.frame));
      frame_ends[size_t(e.frame) - 1] = e.t;
    }
    ASSERT_EQ(frame_ends.size(), 3u);
    EXPECT_EQ(frame_ends[2] - frame_ends[1], frame_ends[1] - frame_ends[0]) << int(kind);
    EXPECT_GT(frame_ends[1], frame_ends[0]) << int(kind);
  }
}

TEST(EncodeFlic, RefusesFramesItCannotWrite) {
  const struct {
    const char* name;
    std::vector<IndexedFrame> frames;
    FlicKind kind;
    int speed;
  } cases[] = {
      {"no frames", {}, FlicKind::kFlc, 70},
      {"FLI of 400 lines", Animation(400, 1), FlicKind::kFli, 70},
      {"FLI of 300 lines", {{300, Bytes(320 * 300), {}}}, FlicKind::kFli, 70},
      {"FLI 321 wide", {{200, Bytes(321 * 200), {}, 321}}, FlicKind::kFli, 70},
      {"FLC wider than any mode", {{1, Bytes(4097), {}, 4097}}, FlicKind::kFlc, 70},
      {"FLC past 4 MiB of pixels", {{2049, Bytes(2048 * 2049), {}, 2048}}, FlicKind::kFlc, 70},
      {"FLC of no lines", {{0, Bytes(), {}, 320}}, FlicKind::kFlc, 70},
      {"mixed widths",
       {{100, Bytes(100 * 100), {}, 100}, {100, Bytes(101 * 100), {}, 101}},
       FlicKind::kFlc,
       70},
      {"pixels short", {{200, Bytes(100), {}}}, FlicKind::kFlc, 70},
      {"mixed heights", {Animation(200, 1)[0], Animation(400, 1)[0]}, FlicKind::kFlc, 70},
      {"negative speed", Animation(200, 1), FlicKind::kFlc, -1},
      {"FLI speed past 65535 ticks", Animation(200, 1), FlicKind::kFli, 936222},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(EncodeFlic(c.frames, c.kind, c.speed), std::invalid_argument) << c.name;
  }
}

}  // namespace
}  // namespace palomire::encode_test
