#pragma once

#include <cstdint>
#include <vector>

#include "encode/chunk_encoders.h"
#include "encode/flic_builder.h"

namespace palomire::testing {

// Eight frames that draw one block each on top of what is there, so that the
// second pass (which starts on the first pass's last picture) looks different
// from the first. Frame 1 loads palette A, frame 5 palette B; frame 3 draws
// two blocks in two chunks. 11 presentations a pass. 200 lines: an FLI at
// 98 ms a chunk; 400 lines: an FLC at 100 ms, blocks below line 200 too.
inline std::vector<uint8_t> BlockAnimation(int height) {
  const bool fli = height == 200;
  FlicBuilder b(fli ? flic::kFliMagic : flic::kFlcMagic, uint16_t(height));
  b.Speed(fli ? 7 : 100);
  std::vector<uint8_t> picture(size_t(320) * height, 0);
  auto block = [&](int k) {
    std::vector<uint8_t> next = picture;
    const int rows = height / 10;
    for (int y = k * rows; y < k * rows + rows - 2; ++y) {
      for (int x = 30 * k; x < 30 * k + 40; ++x) next[size_t(y) * 320 + x] = uint8_t(1 + k * 20);
    }
    std::vector<uint8_t> data =
        fli ? EncodeByteDelta(picture, next) : EncodeWordDelta(picture, next);
    picture = next;
    return data;
  };
  auto palette = [&](bool second) {
    std::array<uint8_t, 768> values{};
    for (int i = 0; i < 256; ++i) {
      const int j = second ? 255 - i : i;
      values[3 * i] = uint8_t((j * 4) % 64);
      values[3 * i + 1] = uint8_t((j * 7) % 64);
      values[3 * i + 2] = uint8_t(second ? 63 - j % 64 : j % 64);
      if (!fli) {
        for (int c = 0; c < 3; ++c) values[3 * i + c] = uint8_t(values[3 * i + c] * 4);
      }
    }
    return EncodeColorData(values, nullptr);
  };
  const uint16_t colour = fli ? flic::COLOR_64 : flic::COLOR_256;
  const uint16_t delta = fli ? flic::DELTA_FLI : flic::DELTA_FLC;
  for (int f = 1; f <= 8; ++f) {
    RawFrame& frame = b.AddFrame();
    if (f == 1) frame.Chunk(colour, palette(false));
    if (f == 5) frame.Chunk(colour, palette(true));
    if (f == 3) {
      frame.Chunk(delta, block(2));
      frame.Chunk(delta, block(3));
    } else {
      frame.Chunk(delta, block(f < 3 ? f - 1 : f));
    }
  }
  return b.Build();
}

}  // namespace palomire::testing
