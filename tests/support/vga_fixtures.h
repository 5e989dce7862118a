#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "machine/machine.h"

namespace palomire {

inline void PrintTo(const Vga::MemoryStores& stores, std::ostream* os) {
  *os << "{" << stores.bytes << " bytes, " << stores.words << " words, " << stores.dwords
      << " dwords}";
}

namespace testing {

// The stores into video memory that `write` made, by width.
template <typename Write>
Vga::MemoryStores StoresMadeBy(Machine& machine, Write&& write) {
  const Vga::MemoryStores before = machine.vga.Stores();
  write();
  const Vga::MemoryStores after = machine.vga.Stores();
  return {after.bytes - before.bytes, after.words - before.words, after.dwords - before.dwords};
}

// Unchained with every plane enabled, then `value` at every offset: all four
// planes dirty, whatever the next mode set must clear.
inline void FillAllPlanes(Machine& machine, uint8_t value) {
  machine.Out16(Vga::kSequencerIndexPort, 0x0604);  // chain-4 off
  machine.Out16(Vga::kSequencerIndexPort, 0x0F02);  // Map Mask: all planes
  const std::vector<uint8_t> bytes(Vga::kPlaneBytes, value);
  machine.vga.WriteBytes(0, bytes.data(), bytes.size());
}

// The state the 320x400 presentation relies on after TWK256 mode 0: mode 13h
// as the base, chain-4 off, 400 rows of 80 bytes per plane from address 0,
// byte addressing, a Graphics Controller that passes bytes through, and all
// four planes cleared (dirty them first to see it).
inline void ExpectTweakedVideoState(Machine& machine) {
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
}

}  // namespace testing
}  // namespace palomire
