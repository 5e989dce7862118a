#include "decode/palette_chunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "decode_fixtures.h"
#include "player/chunk_handlers.h"

namespace palomire {
namespace {

using test::ProgramRig;

// A palette on the heap at its exact size, so that writes past entry 255 show under ASan.
struct Table {
  explicit Table(uint8_t fill) : bytes(768, fill) {}
  std::span<uint8_t, 768> span() { return std::span<uint8_t, 768>(bytes.data(), 768); }
  std::array<uint8_t, 3> entry(int i) const {
    return {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
  }
  void set(int i, std::array<uint8_t, 3> rgb) { std::ranges::copy(rgb, &bytes[3 * i]); }
  std::vector<uint8_t> bytes;
};

using Rgb = std::array<uint8_t, 3>;

TEST(DecodeColor, WorkedExampleIn256And64Levels) {
  const std::vector<uint8_t> color256 = {2, 0, 0, 2, 255, 0, 0, 0, 255, 0, 14, 1, 16, 32, 48};
  const std::vector<uint8_t> color64 = {2, 0, 0, 2, 63, 0, 0, 0, 63, 0, 14, 1, 4, 8, 12};
  for (const auto& [data, shift] : {std::pair{color256, 2}, std::pair{color64, 0}}) {
    Table table(0x21);
    Table expected(0x21);
    DecodeColor(data, shift, PaletteTableWriter{table.span()});
    expected.set(0, {63, 0, 0});
    expected.set(1, {0, 63, 0});
    expected.set(16, {4, 8, 12});
    EXPECT_EQ(table.bytes, expected.bytes) << "shift " << shift;
  }
}

TEST(DecodeColor, ComponentsShiftedFor256LevelsAndKeptFor64) {
  struct Case {
    uint8_t in;
    uint8_t color256;
    uint8_t color64;
  };
  const Case cases[] = {{0, 0, 0}, {1, 0, 1},      {2, 0, 2},      {3, 0, 3},
                        {4, 1, 4}, {128, 32, 128}, {255, 63, 255}, {63, 15, 63}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> data = {1, 0, 5, 1, c.in, c.in, c.in};
    Table t256(0x21), t64(0x21);
    DecodeColor(data, 2, PaletteTableWriter{t256.span()});
    DecodeColor(data, 0, PaletteTableWriter{t64.span()});
    EXPECT_EQ(t256.entry(5), (Rgb{c.color256, c.color256, c.color256})) << int(c.in);
    EXPECT_EQ(t64.entry(5), (Rgb{c.color64, c.color64, c.color64})) << int(c.in);
  }
}

// 256 entries written one after another, entry i = (i, 255 - i, i / 2).
std::vector<uint8_t> AllEntries() {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 256; ++i)
    rgb.insert(rgb.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
  return rgb;
}

TEST(DecodeColor, ColourCountZeroMeans256) {
  std::vector<uint8_t> data = {1, 0, 0, 0};
  const std::vector<uint8_t> rgb = AllEntries();
  data.insert(data.end(), rgb.begin(), rgb.end());
  Table table(0x21);
  DecodeColor(data, 0, PaletteTableWriter{table.span()});
  EXPECT_EQ(table.bytes, rgb);
}

TEST(DecodeColor, PacketCountReadFromBothBytes) {
  std::vector<uint8_t> data = {0, 1};  // 256 packets of one colour each
  const std::vector<uint8_t> rgb = AllEntries();
  for (int i = 0; i < 256; ++i)
    data.insert(data.end(), {0, 1, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
  Table table(0x21);
  DecodeColor(data, 0, PaletteTableWriter{table.span()});
  EXPECT_EQ(table.bytes, rgb);
}

TEST(DecodeColor, SkipCountsFromTheEntryAfterThePreviousPacket) {
  // Entries 3-4, then skip 2 from entry 5: entry 7.
  const std::vector<uint8_t> data = {2, 0, 3, 2, 1, 1, 1, 2, 2, 2, 2, 1, 9, 9, 9};
  Table table(0x21);
  DecodeColor(data, 0, PaletteTableWriter{table.span()});
  EXPECT_EQ(table.entry(3), (Rgb{1, 1, 1}));
  EXPECT_EQ(table.entry(4), (Rgb{2, 2, 2}));
  EXPECT_EQ(table.entry(5), (Rgb{0x21, 0x21, 0x21}));
  EXPECT_EQ(table.entry(7), (Rgb{9, 9, 9}));
}

TEST(DecodeColor, ColoursPastEntry255AreDropped) {
  // Skip 254, four colours: 254 and 255 land, the other two are dropped; a
  // second packet beyond the table changes nothing either.
  const std::vector<uint8_t> data = {2, 0, 254, 4, 1, 1, 1, 2, 2, 2, 3,
                                     3, 3, 4,   4, 4, 0, 1, 5, 5, 5};
  Table table(0x21);
  Table expected(0x21);
  DecodeColor(data, 0, PaletteTableWriter{table.span()});
  expected.set(254, {1, 1, 1});
  expected.set(255, {2, 2, 2});
  EXPECT_EQ(table.bytes, expected.bytes);
}

TEST(DecodeColor, PacketCutOffByTheEndOfTheDataIsNotApplied) {
  // The second packet names two colours but only one and a half follow.
  const std::vector<uint8_t> data = {2, 0, 0, 1, 7, 7, 7, 0, 2, 8, 8, 8, 9};
  Table table(0x21);
  DecodeColor(data, 0, PaletteTableWriter{table.span()});
  EXPECT_EQ(table.entry(0), (Rgb{7, 7, 7}));
  EXPECT_EQ(table.entry(1), (Rgb{0x21, 0x21, 0x21}));
  // Packet count alone, and not even that.
  for (const std::vector<uint8_t>& cut : {std::vector<uint8_t>{5, 0}, std::vector<uint8_t>{5}}) {
    Table untouched(0x21);
    DecodeColor(cut, 0, PaletteTableWriter{untouched.span()});
    EXPECT_EQ(untouched.bytes, Table(0x21).bytes);
  }
}

// Counts whole-DAC loads.
struct DacLoads : MachineObserver {
  void DacLoaded() override { ++count; }
  int count = 0;
};

TEST(ColorChunk, LoadsTheWholeDacAndConsumesTheData) {
  ProgramRig rig(200);
  DacLoads loads;
  rig.machine.SetObserver(&loads);
  // COLOR_256 example plus a pad byte; then the next chunk's bytes.
  rig.OpenFile({2, 0, 0, 2, 255, 0, 0, 0, 255, 0, 14, 1, 16, 32, 48, 0, 0xAA, 0xBB});
  DecodeChunk(rig.program, ChunkDecoder::kColor256, 16);
  EXPECT_EQ(rig.FilePosition(), 16u);
  EXPECT_EQ(loads.count, 1);
  const auto& table = rig.program.palette.PaletteTable;
  EXPECT_EQ(table[0], 63);
  EXPECT_EQ(table[3 * 16 + 2], 12);
  EXPECT_EQ(rig.machine.vga.Dac(), table);
}

TEST(ColorChunk, NoPacketsStillLoadsTheTable) {
  ProgramRig rig(200);
  DacLoads loads;
  const std::vector<uint8_t> grey(768, 0x15);
  rig.machine.bios.LoadDacBlock(0, 256, grey.data());  // what the mode set left
  rig.machine.SetObserver(&loads);
  rig.OpenFile({0, 0});
  DecodeChunk(rig.program, ChunkDecoder::kColor64, 2);
  EXPECT_EQ(loads.count, 1);
  EXPECT_EQ(rig.machine.vga.Dac(), (std::array<uint8_t, 768>{}));
}

TEST(ColorChunk, DecodesStaleBytesPastTheDataLength) {
  ProgramRig rig(200);
  // An earlier chunk left a packet at bytes 2-6; this chunk's data are only its packet count.
  const std::vector<uint8_t> earlier = {9, 9, 4, 1, 10, 20, 30};
  std::copy(earlier.begin(), earlier.end(), rig.program.player.ChunkBuffer.begin());
  rig.OpenFile({1, 0});
  DecodeChunk(rig.program, ChunkDecoder::kColor64, 2);
  EXPECT_EQ(rig.FilePosition(), 2u);
  const auto& table = rig.program.palette.PaletteTable;
  EXPECT_EQ((Rgb{table[12], table[13], table[14]}), (Rgb{10, 20, 30}));
}

TEST(ColorChunk, EarlierEntriesSurviveALaterChunk) {
  ProgramRig rig(200);
  rig.OpenFile({1, 0, 0, 1, 40, 41, 42, 1, 0, 2, 1, 1, 2, 3});
  DecodeChunk(rig.program, ChunkDecoder::kColor64, 7);
  DecodeChunk(rig.program, ChunkDecoder::kColor64, 7);
  const auto& table = rig.program.palette.PaletteTable;
  EXPECT_EQ((Rgb{table[0], table[1], table[2]}), (Rgb{40, 41, 42}));
  EXPECT_EQ((Rgb{table[6], table[7], table[8]}), (Rgb{1, 2, 3}));
  EXPECT_EQ(rig.machine.vga.Dac(), table);
}

}  // namespace
}  // namespace palomire
