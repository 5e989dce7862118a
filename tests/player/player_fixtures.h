#pragma once

#include <cstdint>
#include <vector>

#include "encode/flic_builder.h"

namespace palomire::testing {

// A 320x200 (or 320x400) FLC or FLI with `frames` frames of `chunks` BLACK
// chunks each, at `speed`.
inline FlicBuilder BlackFrames(int frames, int chunks, int32_t speed,
                               uint16_t magic = flic::kFlcMagic, uint16_t height = 200) {
  FlicBuilder b(magic, height);
  b.Speed(speed);
  for (int f = 0; f < frames; ++f) {
    RawFrame& frame = b.AddFrame();
    for (int c = 0; c < chunks; ++c) frame.Chunk(flic::BLACK, {});
  }
  return b;
}

// A COLOR_256 chunk setting entry `index` to (r, g, b) in 8-bit components.
inline std::vector<uint8_t> OneColour(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  return {1, 0, index, 1, r, g, b};
}

}  // namespace palomire::testing
