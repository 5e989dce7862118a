#pragma once

#include <array>
#include <cstdint>

namespace palomire {

// All 256 colours as red, green, blue 6-bit DAC values, in the order of the
// BIOS DAC block load. Zero at start; never reset.
struct PaletteState {
  std::array<uint8_t, 768> PaletteTable{};
};

}  // namespace palomire
