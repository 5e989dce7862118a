#include "display/video_modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "display/frame_buffers.h"
#include "machine/machine.h"
#include "player/display_set_up.h"
#include "player/program.h"
#include "support/vga_fixtures.h"

namespace palomire {
namespace {

// Mode 13h, then every byte of all four planes set to `value`.
void DirtyAllPlanes(Machine& machine, uint8_t value) {
  machine.bios.SetVideoMode(Bios::kMode13);
  testing::FillAllPlanes(machine, value);
}

TEST(SetupTweaked, SetsTheUnchained320x400StateAndObtainsBothBuffers) {
  Machine machine;
  DirtyAllPlanes(machine, 0x5A);
  const size_t free_before = machine.dos.FreeMemory();
  DisplayState display;
  EXPECT_EQ(SetupTweaked(machine, display), 0);

  testing::ExpectTweakedVideoState(machine);

  ASSERT_NE(display.frames.FrameBuffer1, nullptr);
  ASSERT_NE(display.frames.FrameBuffer2, nullptr);
  const auto a = reinterpret_cast<uintptr_t>(display.frames.FrameBuffer1);
  const auto b = reinterpret_cast<uintptr_t>(display.frames.FrameBuffer2);
  EXPECT_GE(a < b ? b - a : a - b, kFrameBufferBytes);  // two separate blocks
  EXPECT_EQ(free_before - machine.dos.FreeMemory(), 2 * kFrameBufferBytes);
}

// The player's set-up of each height, on a screen left dirty and with memory
// that holds what an earlier program left there: afterwards every pixel shows
// colour 0, put there by one presentation in the height's form.
TEST(SetUpDisplay, EveryPixelShowsColour0Afterwards) {
  const struct {
    uint16_t lines;
    bool use_32_bit_copy;
    Vga::MemoryStores stores;
  } cases[] = {
      {200, true, {0, 0, 16000}},
      {200, false, {0, 32000, 0}},
      {400, true, {128000, 0, 0}},
  };
  for (const auto& c : cases) {
    Machine machine;
    DirtyAllPlanes(machine, 0x77);
    machine.dos.SetLeftoverByte(0xC3);
    const size_t free_before = machine.dos.FreeMemory();
    Program program(machine);
    auto& head = program.player.FLIHead.bytes;
    head[8] = uint8_t(kPictureWidth);
    head[9] = uint8_t(kPictureWidth >> 8);
    head[10] = uint8_t(c.lines);
    head[11] = uint8_t(c.lines >> 8);
    program.display.Use32BitCopy = c.use_32_bit_copy;

    EXPECT_EQ(testing::StoresMadeBy(machine, [&] { SetUpDisplay(program); }), c.stores)
        << c.lines << " lines";

    const FrameBuffers frames = program.display.frames;
    const size_t buffers = c.lines == 400 ? 2 : 1;
    ASSERT_NE(frames.FrameBuffer1, nullptr);
    EXPECT_EQ(frames.FrameBuffer2 != nullptr, buffers == 2) << c.lines << " lines";
    EXPECT_EQ(free_before - machine.dos.FreeMemory(), buffers * kFrameBufferBytes);
    const std::vector<uint8_t> zero(kFrameBufferBytes, 0);
    for (const uint8_t* buffer : {frames.FrameBuffer1, frames.FrameBuffer2}) {
      if (buffer == nullptr) continue;
      EXPECT_TRUE(std::equal(zero.begin(), zero.end(), buffer)) << c.lines << " lines";
    }
    auto image = std::make_unique<ScanoutImage>();
    machine.vga.Scanout(*image);
    ASSERT_EQ(image->height, c.lines);
    const size_t pixels = size_t(image->width) * size_t(image->height);
    EXPECT_EQ(std::vector<uint8_t>(image->pixels.begin(), image->pixels.begin() + pixels),
              std::vector<uint8_t>(pixels, 0))
        << c.lines << " lines";
  }
}

}  // namespace
}  // namespace palomire
