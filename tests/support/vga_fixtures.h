#pragma once

#include <cstdint>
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

}  // namespace testing
}  // namespace palomire
