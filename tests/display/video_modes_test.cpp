#include "display/video_modes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "display/frame_buffers.h"
#include "display/presentation.h"
#include "machine/machine.h"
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

  Vga& vga = machine.vga;
  EXPECT_EQ(vga.Sequencer(0x04), 0x06);
  EXPECT_EQ(vga.Crtc(0x09), 0x40);
  EXPECT_EQ(vga.Crtc(0x14), 0x00);
  EXPECT_EQ(vga.Crtc(0x17), 0xE3);
  EXPECT_EQ(vga.Crtc(0x13), 0x28);
  EXPECT_EQ(vga.Crtc(0x0C), 0x00);
  EXPECT_EQ(vga.Crtc(0x0D), 0x00);
  // Everything else as BIOS mode 13h leaves it: timing, attributes, and a
  // Graphics Controller that passes written bytes through unchanged.
  Machine mode13;
  mode13.bios.SetVideoMode(Bios::kMode13);
  for (uint8_t i = 0; i < 0x19; ++i) {
    if (i == 0x09 || i == 0x0C || i == 0x0D || i == 0x13 || i == 0x14 || i == 0x17) continue;
    EXPECT_EQ(vga.Crtc(i), mode13.vga.Crtc(i)) << "CRTC " << int(i);
  }
  for (uint8_t i = 0; i < 9; ++i) {
    EXPECT_EQ(vga.Graphics(i), mode13.vga.Graphics(i)) << "GC " << int(i);
  }
  EXPECT_EQ(vga.Dac(), mode13.vga.Dac());
  for (int plane = 0; plane < 4; ++plane) {
    for (uint32_t offset = 0; offset < Vga::kPlaneBytes; ++offset) {
      ASSERT_EQ(vga.ReadPlane(plane, offset), 0) << plane << ":" << offset;
    }
  }

  auto image = std::make_unique<ScanoutImage>();
  vga.Scanout(*image);
  EXPECT_TRUE(image->graphics);
  EXPECT_EQ(image->width, 320);
  EXPECT_EQ(image->height, 400);

  ASSERT_NE(display.frames.FrameBuffer1, nullptr);
  ASSERT_NE(display.frames.FrameBuffer2, nullptr);
  const auto a = reinterpret_cast<uintptr_t>(display.frames.FrameBuffer1);
  const auto b = reinterpret_cast<uintptr_t>(display.frames.FrameBuffer2);
  EXPECT_GE(a < b ? b - a : a - b, kFrameBufferBytes);  // two separate blocks
  EXPECT_EQ(free_before - machine.dos.FreeMemory(), 2 * kFrameBufferBytes);
}

// The set-up of each height as the player runs it, from frame buffers whose
// contents are undefined until cleared.
TEST(DisplaySetUp, EveryPixelShowsColour0Afterwards) {
  for (int lines : {200, 400}) {
    Machine machine;
    DirtyAllPlanes(machine, 0x77);
    DisplayState display;
    if (lines == 200) {
      SetMode13(machine);
      display.frames.FrameBuffer1 = machine.dos.GetMem(kFrameBufferBytes);
    } else {
      ASSERT_EQ(SetupTweaked(machine, display), 0);
      std::memset(display.frames.FrameBuffer2, 0xC4, kFrameBufferBytes);
    }
    std::memset(display.frames.FrameBuffer1, 0xC3, kFrameBufferBytes);
    ClearFrameBuffers(display.frames);
    if (lines == 200) {
      PresentLinear(machine, display);
    } else {
      PresentPlanar(machine, display);
    }
    auto image = std::make_unique<ScanoutImage>();
    machine.vga.Scanout(*image);
    ASSERT_EQ(image->height, lines);
    const size_t pixels = size_t(image->width) * size_t(image->height);
    EXPECT_EQ(std::vector<uint8_t>(image->pixels.begin(), image->pixels.begin() + pixels),
              std::vector<uint8_t>(pixels, 0))
        << lines << " lines";
  }
}

}  // namespace
}  // namespace palomire
