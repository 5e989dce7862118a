#pragma once

#include <cstdint>
#include <span>

#include "decode/chunk_reader.h"

namespace palomire {

// Applies the packets of COLOR_64 / COLOR_256 data to `table` (256 entries of
// red, green, blue), each component shifted right by `shift` (0 or 2).
DataEnd DecodeColorData(std::span<const uint8_t> chunk_buffer, int shift,
                        std::span<uint8_t, 768> table);

}  // namespace palomire
