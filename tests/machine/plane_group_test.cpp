#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "machine/machine.h"

namespace palomire {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes AllPlanes(Machine& machine) {
  Bytes planes;
  for (int p = 0; p < 4; ++p) {
    for (uint32_t o = 0; o < Vga::kPlaneBytes; ++o) planes.push_back(machine.vga.ReadPlane(p, o));
  }
  return planes;
}

// The groups written the long way: in each, plane 0 as the Map Mask stands,
// then each further plane after its Map Mask write, then plane 0 selected again.
void WriteGroupsByHand(Machine& machine, uint32_t offset, const uint8_t* src, uint32_t groups,
                       size_t count) {
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t group_offset = offset + uint32_t(g * count);
    const uint8_t* group_src = src + 4 * g * count;
    machine.vga.WriteStrided(group_offset, group_src, 4, count);
    for (uint16_t plane = 1; plane < 4; ++plane) {
      machine.Out16(Vga::kSequencerIndexPort, uint16_t(0x0002 | (0x100 << plane)));
      machine.vga.WriteStrided(group_offset, group_src + plane, 4, count);
    }
    machine.Out16(Vga::kSequencerIndexPort, 0x0102);
  }
}

// The one-service groups leave memory, registers and the port log as the
// byte-by-byte sequence does: in the unchained mode with plane 0 selected
// (the block-copy case) and in every state where they must go the long way.
TEST(WritePlaneGroups, MatchWritesOneByOne) {
  const struct {
    const char* what;
    uint8_t memory_mode;  // Sequencer 04h: 0x06 unchained, 0x0E chain-4
    uint8_t map_mask;     // before the first group
    uint32_t offset;
    uint32_t groups;
  } cases[] = {
      {"unchained, plane 0 selected", 0x06, 0x01, 16000, 80},
      {"one group", 0x06, 0x01, 0, 1},
      {"no group", 0x06, 0x0F, 0, 0},
      {"unchained, upper mask bits set", 0x06, 0xF1, 0, 2},
      {"unchained, all planes selected", 0x06, 0x0F, 100, 3},
      {"unchained, no plane selected", 0x06, 0x00, 100, 2},
      {"unchained, past the segment's end", 0x06, 0x01, 65000, 4},
      {"chain-4", 0x0E, 0x01, 400, 2},
  };
  constexpr size_t kCount = 200;
  std::mt19937 rng(5);
  Bytes source(64000);
  for (uint8_t& b : source) b = uint8_t(rng());
  for (const auto& c : cases) {
    Machine service, by_hand;
    for (Machine* m : {&service, &by_hand}) {
      m->bios.SetVideoMode(Bios::kMode13);
      m->Out16(Vga::kSequencerIndexPort, uint16_t(c.memory_mode << 8 | 0x04));
      m->Out16(Vga::kSequencerIndexPort, uint16_t(c.map_mask << 8 | 0x02));
      m->port_log.Enable(true);
    }
    service.WritePlaneGroups(c.offset, source.data(), c.groups, kCount);
    WriteGroupsByHand(by_hand, c.offset, source.data(), c.groups, kCount);
    EXPECT_TRUE(AllPlanes(service) == AllPlanes(by_hand)) << c.what;
    EXPECT_EQ(service.port_log.Take(), by_hand.port_log.Take()) << c.what;
    EXPECT_EQ(service.In8(Vga::kSequencerIndexPort), by_hand.In8(Vga::kSequencerIndexPort))
        << c.what;
    for (uint8_t index = 0; index < 8; ++index) {
      EXPECT_EQ(service.vga.Sequencer(index), by_hand.vga.Sequencer(index)) << c.what;
    }
  }
}

TEST(WritePlaneGroups, PutSourceByteKInPlaneKMod4AtOffsetPlusKDiv4) {
  Machine machine;
  machine.bios.SetVideoMode(Bios::kMode13);
  machine.Out16(Vga::kSequencerIndexPort, 0x0604);  // chain-4 off
  machine.Out16(Vga::kSequencerIndexPort, 0x0102);
  Bytes source(1600);
  for (size_t k = 0; k < source.size(); ++k) source[k] = uint8_t(k * 7 + 1);
  machine.WritePlaneGroups(1000, source.data(), 2, 200);
  for (size_t k :
       {size_t{0}, size_t{1}, size_t{6}, size_t{403}, size_t{799}, size_t{800}, size_t{1599}}) {
    EXPECT_EQ(machine.vga.ReadPlane(int(k % 4), uint32_t(1000 + k / 4)), source[k]) << k;
  }
  EXPECT_EQ(machine.vga.ReadPlane(0, 999), 0);
  EXPECT_EQ(machine.vga.ReadPlane(3, 1400), 0);
  EXPECT_EQ(machine.vga.Sequencer(Vga::kSeqMapMask), 0x01);
}

}  // namespace
}  // namespace palomire
