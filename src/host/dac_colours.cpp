#include "host/dac_colours.h"

namespace palomire {

std::array<uint32_t, 256> DacColours(const std::array<uint8_t, 768>& dac) {
  auto widen = [](uint8_t v) { return uint32_t(v & 63) << 2 | uint32_t(v & 63) >> 4; };
  std::array<uint32_t, 256> colours{};
  for (int i = 0; i < 256; ++i) {
    colours[i] = widen(dac[3 * i]) << 16 | widen(dac[3 * i + 1]) << 8 | widen(dac[3 * i + 2]);
  }
  return colours;
}

}  // namespace palomire
