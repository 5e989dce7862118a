#pragma once

#include <cstdint>
#include <span>

#include "player/program.h"

namespace palomire {

// Applies the packets of COLOR_64 / COLOR_256 data to `table` (256 entries of
// red, green, blue), each component shifted right by `shift` (0 or 2).
void DecodeColorData(std::span<const uint8_t> chunk_buffer, int shift,
                     std::span<uint8_t, 768> table);

// COLOR_64 (largest component 63) and COLOR_256 (255): reads the chunk's data,
// updates PaletteTable and loads all 256 entries into the DAC.
void DecodeColor(Program& program, uint32_t data_length, uint8_t largest_component);

}  // namespace palomire
