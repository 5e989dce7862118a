#include "machine/vga_rgba.h"

namespace palomire {

std::array<uint8_t, 768> DacToRgb8(const std::array<uint8_t, 768>& dac) {
  std::array<uint8_t, 768> rgb;
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = WidenDac(dac[i]);
  return rgb;
}

std::array<uint32_t, 256> DacToArgb32(const std::array<uint8_t, 768>& dac) {
  std::array<uint32_t, 256> colours{};
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = 0xFF000000u | uint32_t{WidenDac(dac[3 * i])} << 16 |
                 uint32_t{WidenDac(dac[3 * i + 1])} << 8 | WidenDac(dac[3 * i + 2]);
  }
  return colours;
}

void ScanoutToArgb32(const ScanoutImage& image, uint32_t* out, size_t pitch) {
  if (!image.graphics) return;
  const std::array<uint32_t, 256> colours = DacToArgb32(image.dac);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* src = &image.pixels[size_t(y) * size_t(image.width)];
    uint32_t* row = out + size_t(y) * pitch;
    for (int x = 0; x < image.width; ++x) row[x] = colours[src[x]];
  }
}

}  // namespace palomire
