#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "machine/machine.h"
#include "machine/program_end.h"
#include "support/vga_fixtures.h"

namespace palomire {
namespace {

using Rgb = std::array<uint8_t, 3>;

Rgb DacEntry(const std::array<uint8_t, 768>& dac, int i) {
  return {dac[3 * i], dac[3 * i + 1], dac[3 * i + 2]};
}

using testing::FillAllPlanes;

TEST(BiosMode13, LoadsTheDefaultPaletteClearsMemoryAndSetsItsRegisters) {
  Machine machine;
  machine.bios.SetVideoMode(Bios::kMode13);
  FillAllPlanes(machine, 0xAB);
  const std::vector<uint8_t> grey(768, 0x15);
  machine.vga.LoadDac(0, 256, grey.data());
  machine.Out16(0x3D4, 0x0009);  // something else in the CRTC too

  machine.bios.SetVideoMode(Bios::kMode13);
  EXPECT_EQ(machine.bios.VideoMode(), 0x13);

  const auto dac = machine.vga.Dac();
  EXPECT_EQ(dac, DefaultVgaPalette());
  const struct {
    int index;
    Rgb rgb;
  } colours[] = {{0, {0, 0, 0}},      {1, {0, 0, 42}},    {6, {42, 21, 0}},   {15, {63, 63, 63}},
                 {16, {0, 0, 0}},     {24, {28, 28, 28}}, {31, {63, 63, 63}}, {32, {0, 0, 63}},
                 {36, {63, 0, 63}},   {40, {63, 0, 0}},   {56, {31, 31, 63}}, {104, {0, 0, 28}},
                 {247, {11, 12, 16}}, {248, {0, 0, 0}},   {255, {0, 0, 0}}};
  for (const auto& c : colours) EXPECT_EQ(DacEntry(dac, c.index), c.rgb) << "colour " << c.index;

  for (int plane = 0; plane < 4; ++plane) {
    for (uint32_t offset = 0; offset < Vga::kPlaneBytes; ++offset) {
      ASSERT_EQ(machine.vga.ReadPlane(plane, offset), 0) << plane << ":" << offset;
    }
  }

  enum File { kSeq, kCrtc, kGc };
  const struct {
    File file;
    uint8_t index;
    uint8_t value;
  } registers[] = {
      {kSeq, 0x01, 0x01},  {kSeq, 0x02, 0x0F},  {kSeq, 0x04, 0x0E},  {kCrtc, 0x00, 0x5F},
      {kCrtc, 0x01, 0x4F}, {kCrtc, 0x06, 0xBF}, {kCrtc, 0x07, 0x1F}, {kCrtc, 0x09, 0x41},
      {kCrtc, 0x0C, 0x00}, {kCrtc, 0x0D, 0x00}, {kCrtc, 0x10, 0x9C}, {kCrtc, 0x11, 0x8E},
      {kCrtc, 0x12, 0x8F}, {kCrtc, 0x13, 0x28}, {kCrtc, 0x14, 0x40}, {kCrtc, 0x15, 0x96},
      {kCrtc, 0x16, 0xB9}, {kCrtc, 0x17, 0xA3}, {kGc, 0x01, 0x00},   {kGc, 0x03, 0x00},
      {kGc, 0x05, 0x40},   {kGc, 0x06, 0x05},   {kGc, 0x08, 0xFF},
  };
  for (const auto& r : registers) {
    const uint8_t value = r.file == kSeq    ? machine.vga.Sequencer(r.index)
                          : r.file == kCrtc ? machine.vga.Crtc(r.index)
                                            : machine.vga.Graphics(r.index);
    EXPECT_EQ(value, r.value) << "file " << r.file << " index " << int(r.index);
  }
}

TEST(BiosMode13, ScanoutIs320x200WithChainedOffsetsRowMajor) {
  Machine machine;
  machine.bios.SetVideoMode(Bios::kMode13);
  const struct {
    int x, y;
    uint8_t colour;
  } pixels[] = {{0, 0, 1}, {1, 0, 2},    {3, 0, 3},   {4, 0, 4},    {319, 0, 5},
                {0, 1, 6}, {123, 45, 7}, {0, 199, 8}, {319, 199, 9}};
  for (const auto& p : pixels) {
    machine.vga.WriteBytes(uint32_t(p.y * 320 + p.x), &p.colour, 1);
  }
  auto image = std::make_unique<ScanoutImage>();
  machine.vga.Scanout(*image);
  ASSERT_TRUE(image->graphics);
  ASSERT_EQ(image->width, 320);
  ASSERT_EQ(image->height, 200);
  std::vector<uint8_t> expected(320 * 200, 0);
  for (const auto& p : pixels) expected[size_t(p.y * 320 + p.x)] = p.colour;
  EXPECT_EQ(std::vector<uint8_t>(image->pixels.begin(), image->pixels.begin() + 64000), expected);
  EXPECT_EQ(image->dac, machine.vga.Dac());
}

TEST(BiosTextMode, ShowsNoPictureAndClearsTheTextScreen) {
  Machine machine;
  machine.bios.SetVideoMode(Bios::kMode13);
  machine.dos.WriteLine(Dos::kStdout, "old text");
  machine.bios.SetVideoMode(Bios::kTextMode3);
  auto image = std::make_unique<ScanoutImage>();
  machine.vga.Scanout(*image);
  EXPECT_FALSE(image->graphics);
  EXPECT_TRUE(machine.dos.Lines().empty());
  EXPECT_EQ(machine.bios.TextScreenClears(), 1u);
}

TEST(Dac, BlockLoadKeepsSixBitsAndOnlyTheGivenRegisters) {
  Machine machine;
  machine.bios.SetVideoMode(Bios::kMode13);
  const auto before = machine.vga.Dac();
  const uint8_t rgb[6] = {0xFF, 0x40, 0x3F, 0x80, 0xC1, 0x00};
  machine.bios.LoadDacBlock(10, 2, rgb);
  auto expected = before;
  const uint8_t kept[6] = {0x3F, 0x00, 0x3F, 0x00, 0x01, 0x00};
  std::copy(kept, kept + 6, expected.begin() + 30);
  EXPECT_EQ(machine.vga.Dac(), expected);
}

TEST(Vga, ChangeCountMovesOnEveryWriteAndNotOnReads) {
  Machine machine;
  machine.bios.SetVideoMode(Bios::kMode13);
  const uint8_t byte = 7;
  const uint16_t word = 0x0102;
  const uint32_t dword = 0x01020304;
  const uint8_t rgb[3] = {1, 2, 3};
  const struct {
    const char* what;
    std::function<void()> write;
  } writes[] = {
      {"memory byte", [&] { machine.vga.WriteBytes(100, &byte, 1); }},
      {"memory word", [&] { machine.vga.Write16(100, &word, 1); }},
      {"memory dword", [&] { machine.vga.Write32(100, &dword, 1); }},
      {"strided", [&] { machine.vga.WriteStrided(100, &byte, 1, 1); }},
      {"sequencer", [&] { machine.Out16(0x3C4, 0x0F02); }},
      {"crtc", [&] { machine.Out16(0x3D4, 0x2813); }},
      {"dac", [&] { machine.bios.LoadDacBlock(0, 1, rgb); }},
      {"clear", [&] { machine.vga.ClearMemory(); }},
      {"text mode", [&] { machine.bios.SetVideoMode(Bios::kTextMode3); }},
      {"mode set", [&] { machine.bios.SetVideoMode(Bios::kMode13); }},
  };
  for (const auto& w : writes) {
    const uint64_t before = machine.vga.ChangeCount();
    w.write();
    EXPECT_GT(machine.vga.ChangeCount(), before) << w.what;
  }
  const uint64_t before = machine.vga.ChangeCount();
  auto image = std::make_unique<ScanoutImage>();
  machine.vga.Scanout(*image);
  machine.vga.ReadPlane(0, 100);
  machine.vga.Dac();
  machine.In8(0x3C5);
  EXPECT_EQ(machine.vga.ChangeCount(), before);
}

// Each write service counts its stores at their own width; wider stores put
// their lowest byte at the lowest address.
TEST(Vga, WriteServicesCountTheirStoresByWidth) {
  const uint8_t bytes[] = {1, 2, 3};
  const uint8_t every_other[] = {1, 9, 2, 9, 3};
  const uint16_t words[] = {0x0201, 0x0403};
  const uint32_t dword = 0x04030201;
  using Stores = Vga::MemoryStores;
  const struct {
    const char* what;
    std::function<void(Vga&)> write;
    Stores stores;
    std::array<uint8_t, 5> memory;  // mode 13h bytes 100 to 104 afterwards
  } cases[] = {
      {"bytes", [&](Vga& vga) { vga.WriteBytes(100, bytes, 3); }, {3, 0, 0}, {1, 2, 3, 0, 0}},
      {"strided",
       [&](Vga& vga) { vga.WriteStrided(100, every_other, 2, 3); },
       {3, 0, 0},
       {1, 2, 3, 0, 0}},
      {"words", [&](Vga& vga) { vga.Write16(100, words, 2); }, {0, 2, 0}, {1, 2, 3, 4, 0}},
      {"dword", [&](Vga& vga) { vga.Write32(100, &dword, 1); }, {0, 0, 1}, {1, 2, 3, 4, 0}},
      {"clear", [&](Vga& vga) { vga.ClearMemory(); }, {0, 0, 0}, {0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Machine machine;
    machine.bios.SetVideoMode(Bios::kMode13);
    EXPECT_EQ(testing::StoresMadeBy(machine, [&] { c.write(machine.vga); }), c.stores) << c.what;
    std::array<uint8_t, 5> memory{};
    for (uint32_t i = 0; i < memory.size(); ++i) {
      memory[i] = machine.vga.ReadPlane(int((100 + i) % 4), (100 + i) / 4);  // chain-4
    }
    EXPECT_EQ(memory, c.memory) << c.what;
  }
}

TEST(Bios, KeyWaitingLeavesTheKeyInTheBuffer) {
  Machine machine;
  EXPECT_FALSE(machine.bios.KeyWaiting());
  machine.keyboard.Push({0x1C, 0x0D});
  EXPECT_TRUE(machine.bios.KeyWaiting());
  EXPECT_TRUE(machine.bios.KeyWaiting());
  const auto key = machine.keyboard.Pop();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->ascii, 0x0D);
  EXPECT_FALSE(machine.bios.KeyWaiting());
}

// A single-threaded host takes its turn in the poll (the web page yields to
// the browser there): a key or a stop that came meanwhile counts at once.
TEST(Bios, KeyWaitingAnswersAfterTheHostsTurn) {
  struct TurnTaker : MachineObserver {
    std::function<void()> turn;
    void KeyboardPolled() override { turn(); }
  } host;
  Machine machine;
  machine.SetObserver(&host);
  host.turn = [&] { machine.keyboard.Push({0x39, ' '}); };
  EXPECT_TRUE(machine.bios.KeyWaiting());
  host.turn = [&] { machine.RequestBreak(0); };
  EXPECT_THROW(machine.bios.KeyWaiting(), BreakRequest);
}

}  // namespace
}  // namespace palomire
