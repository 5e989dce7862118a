#pragma once

#include <cstdint>
#include <vector>

#include "machine/machine.h"

namespace palomire::testing {

// Unchained with every plane enabled, then `value` at every offset: all four
// planes dirty, whatever the next mode set must clear.
inline void FillAllPlanes(Machine& machine, uint8_t value) {
  machine.Out16(Vga::kSequencerIndexPort, 0x0604);  // chain-4 off
  machine.Out16(Vga::kSequencerIndexPort, 0x0F02);  // Map Mask: all planes
  const std::vector<uint8_t> bytes(Vga::kPlaneBytes, value);
  machine.vga.WriteBytes(0, bytes.data(), bytes.size());
}

}  // namespace palomire::testing
