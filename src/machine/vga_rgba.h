#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/vga.h"

namespace palomire {

// A 6-bit DAC component widened to 8 bits the way a monitor sees it: 0 stays
// 0 and 63 becomes 255.
inline uint8_t WidenDac(uint8_t value) {
  return uint8_t(value << 2 | value >> 4);
}

// The 256 DAC registers widened to 8-bit R, G, B, as a PNG or GIF palette
// holds them.
std::array<uint8_t, 768> DacToRgb8(const std::array<uint8_t, 768>& dac);

// The 256 DAC registers as 32-bit pixels 0xFFRRGGBB (SDL's ARGB8888; also
// XRGB8888, which ignores the top byte).
std::array<uint32_t, 256> DacToArgb32(const std::array<uint8_t, 768>& dac);

// The scanout's pixels through its DAC into rows of 0xFFRRGGBB pixels, `pitch`
// pixels apart (at least `image.width`). Writes nothing for a text mode.
void ScanoutToArgb32(const ScanoutImage& image, uint32_t* out, size_t pitch);

}  // namespace palomire
