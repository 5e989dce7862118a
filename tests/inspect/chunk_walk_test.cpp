// What a chunk changes, counted by DecodeAndCount, on the worked examples of
// the chunk formats and on the cases where counting and writing part ways.

#include "inspect/chunk_walk.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "decode/chunk_decoders.h"
#include "flic/chunk_kinds.h"
#include "inspect_fixtures.h"

namespace palomire::inspect_test {
namespace {

struct WalkCase {
  const char* name;
  uint16_t type;
  Bytes data;
  ChunkChanges want;  // `end` included
  int height = 200;
};

ChunkChanges Changes(uint64_t packets, uint32_t first_line, uint32_t lines, uint64_t skipped,
                     uint32_t last_pixels, uint32_t entries, size_t bytes_read, bool ran_out) {
  ChunkChanges c;
  c.packets = packets;
  c.first_line = first_line;
  c.lines = lines;
  c.skipped_lines = skipped;
  c.last_pixels = last_pixels;
  c.entries = entries;
  c.end = {bytes_read, ran_out};
  return c;
}

const WalkCase kCases[] = {
    // Lines 10 and 11: a copy and a run on line 10, nothing on line 11; a pad byte.
    {"DELTA_FLI example",
     DELTA_FLI,
     {0x0A, 0, 2, 0, 2, 5, 3, 0x11, 0x22, 0x33, 0, 0xFD, 7, 0, 0},
     Changes(2, 10, 2, 0, 0, 0, 14, false)},
    {"DELTA_FLI long skip",
     DELTA_FLI,
     {0, 0, 1, 0, 2, 255, 0, 10, 1, 9},
     Changes(2, 0, 1, 0, 0, 0, 10, false)},
    {"DELTA_FLI line count 0",
     DELTA_FLI,
     {5, 0, 0, 0, 1, 2, 3},
     Changes(0, 5, 0, 0, 0, 0, 4, false)},
    {"DELTA_FLI cut in a packet",
     DELTA_FLI,
     {0, 0, 1, 0, 1, 0, 5, 1, 2},
     Changes(0, 0, 1, 0, 0, 0, 7, true)},
    // A skip of 2, a packet line, a last pixel, a packet line of a run.
    {"DELTA_FLC example",
     DELTA_FLC,
     {2, 0, 0xFE, 0xFF, 1, 0, 4, 2, 0xAA, 0xBB, 0xCC, 0xDD, 0x2A, 0x80, 1, 0, 0, 0xFD, 5, 6},
     Changes(2, 0, 2, 2, 1, 0, 20, false)},
    {"DELTA_FLC count-0 packet",
     DELTA_FLC,
     {1, 0, 2, 0, 3, 0, 1, 1, 8, 9},
     Changes(2, 0, 1, 0, 0, 0, 10, false)},
    // Entries 0, 1 and 16; then a packet whose colours pass entry 255, kept to the table.
    {"COLOR_256 example",
     COLOR_256,
     {2, 0, 0, 2, 255, 0, 0, 0, 255, 0, 14, 1, 16, 32, 48},
     Changes(2, 0, 0, 0, 0, 3, 15, false)},
    {"COLOR_64 past entry 255",
     COLOR_64,
     {1, 0, 254, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3},
     Changes(1, 0, 0, 0, 0, 2, 13, false)},
    {"COLOR_64 all entries", COLOR_64,
     [] {
       Bytes d = {1, 0, 0, 0};
       d.resize(4 + 768, 7);
       return d;
     }(),
     Changes(1, 0, 0, 0, 0, 256, 772, false)},
    // Two lines of 320 pixels each: a run of 127, 127 and a literal of 66.
    {"BYTE_RUN two lines", BYTE_RUN,
     [] {
       Bytes line = {3, 127, 1, 127, 2, 0xBE};
       line.resize(line.size() + 66, 4);
       Bytes d = line;
       d.insert(d.end(), line.begin(), line.end());
       return d;
     }(),
     Changes(6, 0, 2, 0, 0, 0, 144, true), 3},
};

TEST(ChunkWalk, CountsWhatTheChunkChangesAndStopsWhereItsDecoderStops) {
  for (const WalkCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> counted(2 * kFrameBufferBytes);
    std::array<uint8_t, 768> counted_palette{};
    const std::optional<ChunkChanges> walked =
        DecodeAndCount(c.type, c.data, c.height,
                       {counted.data(), counted.data() + kFrameBufferBytes}, counted_palette);
    ASSERT_TRUE(walked.has_value());
    const ChunkChanges& got = *walked;
    EXPECT_EQ(got.packets, c.want.packets);
    EXPECT_EQ(got.first_line, c.want.first_line);
    EXPECT_EQ(got.lines, c.want.lines);
    EXPECT_EQ(got.skipped_lines, c.want.skipped_lines);
    EXPECT_EQ(got.last_pixels, c.want.last_pixels);
    EXPECT_EQ(got.entries, c.want.entries);
    EXPECT_EQ(got.end.bytes_read, c.want.end.bytes_read);
    EXPECT_EQ(got.end.ran_out, c.want.end.ran_out);
    // Playback's decoder, on the same data, stops at the same byte and
    // writes the same picture and palette.
    std::vector<uint8_t> pixels(2 * kFrameBufferBytes);
    std::array<uint8_t, 768> palette{};
    FrameBufferWriter picture{{pixels.data(), pixels.data() + kFrameBufferBytes}};
    PaletteTableWriter table{palette};
    const std::optional<DataEnd> decoded =
        RunDecoder(DecoderOf(c.type), c.data, c.height, picture, table);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->bytes_read, got.end.bytes_read);
    EXPECT_EQ(decoded->ran_out, got.end.ran_out);
    EXPECT_EQ(pixels, counted);
    EXPECT_EQ(palette, counted_palette);
  }
}

TEST(ChunkWalk, OtherTypesHaveNoDecoder) {
  std::vector<uint8_t> pixels(2 * kFrameBufferBytes);
  std::array<uint8_t, 768> palette{};
  for (const uint16_t type :
       {uint16_t(PSTAMP), uint16_t(BLACK), uint16_t(FLI_COPY), uint16_t(14)}) {
    EXPECT_FALSE(DecodeAndCount(type, Bytes{1, 2, 3, 4}, 200, {pixels.data(), nullptr}, palette))
        << type;
  }
}

}  // namespace
}  // namespace palomire::inspect_test
