#pragma once

#include <array>
#include <cstdint>

namespace palomire {

// The DAC's 256 colours as 0xRRGGBB. Each 6-bit register value v is widened
// to 8 bits as (v << 2) | (v >> 4), so 63 is full intensity.
std::array<uint32_t, 256> DacColours(const std::array<uint8_t, 768>& dac);

}  // namespace palomire
