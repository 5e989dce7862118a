#include "display/presentation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "display/video_modes.h"
#include "machine/machine.h"
#include "support/vga_fixtures.h"

namespace palomire {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::StoresMadeBy;

// A machine with the display set up for `lines` (200 or 400), both frame
// buffers cleared.
struct DisplayRig {
  explicit DisplayRig(int lines) {
    if (lines == 400) {
      SetupTweaked(machine, display);
    } else {
      SetMode13(machine);
      display.frames.FrameBuffer1 = machine.dos.GetMem(kFrameBufferBytes);
    }
    ClearFrameBuffers(display.frames);
  }
  uint8_t& Pixel(int x, int y) {
    return y < 200 ? display.frames.FrameBuffer1[y * 320 + x]
                   : display.frames.FrameBuffer2[(y - 200) * 320 + x];
  }
  void Fill(uint32_t seed) {
    std::mt19937 rng(seed);
    for (uint8_t* buffer : {display.frames.FrameBuffer1, display.frames.FrameBuffer2}) {
      if (buffer == nullptr) continue;
      for (size_t i = 0; i < kFrameBufferBytes; ++i) buffer[i] = uint8_t(rng());
    }
  }
  Bytes Picture() const {
    Bytes all(display.frames.FrameBuffer1, display.frames.FrameBuffer1 + kFrameBufferBytes);
    if (display.frames.FrameBuffer2 != nullptr) {
      all.insert(all.end(), display.frames.FrameBuffer2,
                 display.frames.FrameBuffer2 + kFrameBufferBytes);
    }
    return all;
  }
  Bytes Shown() {
    auto image = std::make_unique<ScanoutImage>();
    machine.vga.Scanout(*image);
    return Bytes(image->pixels.begin(),
                 image->pixels.begin() + size_t(image->width) * size_t(image->height));
  }
  Bytes AllPlanes() {
    Bytes planes;
    for (int p = 0; p < 4; ++p) {
      for (uint32_t o = 0; o < Vga::kPlaneBytes; ++o) planes.push_back(machine.vga.ReadPlane(p, o));
    }
    return planes;
  }

  Machine machine;
  DisplayState display;
};

TEST(PresentPlanar, PicturePixelsLandInPlaneXMod4AtRowTimes80PlusXDiv4) {
  const struct {
    int x, y, plane;
    uint32_t offset;
  } cases[] = {
      {0, 0, 0, 0},         {1, 0, 1, 0},         {3, 0, 3, 0},       {4, 0, 0, 1},
      {319, 0, 3, 79},      {0, 1, 0, 80},        {2, 2, 2, 160},     {0, 3, 0, 240},
      {0, 199, 0, 15920},   {319, 199, 3, 15999}, {0, 200, 0, 16000}, {5, 201, 1, 16081},
      {319, 399, 3, 31999},
  };
  DisplayRig rig(400);
  uint8_t marker = 1;
  for (const auto& c : cases) rig.Pixel(c.x, c.y) = marker++;
  // (5,201) and (319,399) are these bytes of FrameBuffer2.
  ASSERT_EQ(rig.display.frames.FrameBuffer2[325], rig.Pixel(5, 201));
  ASSERT_EQ(rig.display.frames.FrameBuffer2[63999], rig.Pixel(319, 399));

  PresentPlanar(rig.machine, rig.display);
  marker = 1;
  for (const auto& c : cases) {
    EXPECT_EQ(rig.machine.vga.ReadPlane(c.plane, c.offset), marker++)
        << "(" << c.x << "," << c.y << ")";
  }
  size_t written = 0;
  for (uint8_t byte : rig.AllPlanes()) written += byte != 0;
  EXPECT_EQ(written, std::size(cases));  // and nowhere else
}

// The Map Mask values written, in order, each as the 16-bit write 0x??02 to 3C4h.
std::vector<uint8_t> MapMaskWrites(const std::vector<PortWrite>& log) {
  std::vector<uint8_t> masks;
  for (size_t i = 0; i < log.size(); i += 2) {
    EXPECT_EQ(log[i], (PortWrite{0x3C4, 0x02})) << "write " << i;
    if (i + 1 < log.size()) {
      EXPECT_EQ(log[i + 1].port, 0x3C5) << "write " << i + 1;
      masks.push_back(log[i + 1].value);
    }
  }
  return masks;
}

TEST(CopyPlanes, Writes321MapMasksGroupByGroup) {
  DisplayRig rig(400);
  rig.machine.port_log.Enable(true);
  CopyPlanes(rig.machine, rig.display.frames.FrameBuffer1, 0);
  std::vector<uint8_t> expected = {0x01};
  for (int group = 0; group < 80; ++group)
    expected.insert(expected.end(), {0x02, 0x04, 0x08, 0x01});
  EXPECT_EQ(MapMaskWrites(rig.machine.port_log.Take()), expected);
  EXPECT_EQ(expected.size(), 321u);
}

TEST(PresentPlanar, Makes642MapMaskWritesAndLeavesPlane0Selected) {
  DisplayRig rig(400);
  rig.machine.Out16(0x3C4, 0x0F02);
  rig.machine.Out8(0x3C4, 0x04);  // some other index selected beforehand
  rig.machine.port_log.Enable(true);
  PresentPlanar(rig.machine, rig.display);
  EXPECT_EQ(MapMaskWrites(rig.machine.port_log.Take()).size(), 642u);
  EXPECT_EQ(rig.machine.vga.Sequencer(0x02), 0x01);
  EXPECT_EQ(rig.machine.In8(0x3C4), 0x02);
}

TEST(PresentLinear, EachFormMakesItsMovesAndBothLeaveIdenticalVideoMemory) {
  DisplayRig wide(200), narrow(200);
  wide.Fill(7);
  narrow.Fill(7);
  wide.Pixel(319, 199) = 0xC3;  // byte 63999
  narrow.Pixel(319, 199) = 0xC3;
  EXPECT_EQ(StoresMadeBy(wide.machine, [&] { PresentLinear32(wide.machine, wide.display); }),
            (Vga::MemoryStores{0, 0, 16000}));
  EXPECT_EQ(StoresMadeBy(narrow.machine, [&] { PresentLinear16(narrow.machine, narrow.display); }),
            (Vga::MemoryStores{0, 32000, 0}));
  EXPECT_TRUE(wide.AllPlanes() == narrow.AllPlanes());
  const Bytes shown = wide.Shown();
  ASSERT_EQ(shown.size(), kFrameBufferBytes);
  EXPECT_EQ(shown[63999], 0xC3);  // offset 63999, shown at (319,199)
}

// Every presentation replaces the whole picture, in the stores its form makes:
// `Use32BitCopy` picks the linear copy's width and nothing else.
TEST(Presentation, ScanoutShowsTheFrameBuffersAfterAFullPresent) {
  const struct {
    int lines;
    bool use_32_bit_copy;
    Vga::MemoryStores stores;
  } cases[] = {
      {200, true, {0, 0, 16000}},
      {200, false, {0, 32000, 0}},
      {400, false, {128000, 0, 0}},
      {400, true, {128000, 0, 0}},  // the planar copy has no 32-bit form
  };
  for (const auto& c : cases) {
    DisplayRig rig(c.lines);
    rig.display.Use32BitCopy = c.use_32_bit_copy;
    for (uint32_t seed : {1u, 2u}) {  // the second picture replaces the first entirely
      rig.Fill(seed);
      const Vga::MemoryStores stores = StoresMadeBy(rig.machine, [&] {
        if (c.lines == 400) {
          PresentPlanar(rig.machine, rig.display);
        } else {
          PresentLinear(rig.machine, rig.display);
        }
      });
      EXPECT_EQ(stores, c.stores) << c.lines << " lines, 32-bit " << c.use_32_bit_copy;
      EXPECT_TRUE(rig.Shown() == rig.Picture())
          << c.lines << " lines, 32-bit " << c.use_32_bit_copy << ", picture " << seed;
    }
  }
}

// A picture of its own size goes to the linear frame buffer as it stands, in
// 32-bit moves (16-bit ones without Use32BitCopy) and the last bytes of an
// odd size one by one.
TEST(PresentOwnSize, CopiesThePictureToTheLinearFrameBuffer) {
  for (const bool use32 : {true, false}) {
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{105, 61}, {640, 480}, {1, 1}}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (use32 ? " 32" : " 16"));
      Machine machine;
      DisplayState display;
      display.Use32BitCopy = use32;
      ASSERT_EQ(SetupOwnSize(machine, display, w, h), Bios::kExtensionOk);
      const size_t bytes = size_t(w) * size_t(h);
      std::mt19937 rng(7);
      for (size_t i = 0; i < bytes; ++i) display.frames.FrameBuffer1[i] = uint8_t(rng());
      const Vga::MemoryStores stores =
          testing::StoresMadeBy(machine, [&] { PresentOwnSize(machine, display); });
      const size_t unit = use32 ? 4 : 2;
      EXPECT_EQ(stores,
                (Vga::MemoryStores{bytes % unit, use32 ? 0 : bytes / 2, use32 ? bytes / 4 : 0}));
      auto image = std::make_unique<ScanoutImage>();
      machine.vga.Scanout(*image);
      EXPECT_TRUE(std::equal(display.frames.FrameBuffer1, display.frames.FrameBuffer1 + bytes,
                             image->pixels.begin()));
    }
  }
}

}  // namespace
}  // namespace palomire
