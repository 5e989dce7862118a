#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "encode/chunk_encoders.h"
#include "encode/flic_builder.h"
#include "support/child_process.h"

namespace palomire::testing {

// The colour of every frame of ColourFrames, as 0xRRGGBB: frame k is all
// kFrameColours[k - 1].
constexpr uint32_t kFrameColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
constexpr int kColourFrames = 6;

// A 320x200 FLC of six frames, each all one colour: frame 1 loads the
// palette and fills the picture (two chunks), every later frame fills it
// (one chunk).
inline std::vector<uint8_t> ColourFrames(int32_t speed) {
  FlicBuilder b(flic::kFlcMagic, 200);
  b.Speed(speed);
  std::array<uint8_t, 768> palette{};
  for (int k = 0; k < kColourFrames; ++k) {
    for (int c = 0; c < 3; ++c)
      palette[3 * (k + 1) + c] = uint8_t(kFrameColours[k] >> (16 - 8 * c));
  }
  for (int k = 1; k <= kColourFrames; ++k) {
    RawFrame& frame = b.AddFrame();
    if (k == 1) frame.Chunk(flic::COLOR_256, EncodeColorData(palette, nullptr));
    frame.Chunk(flic::BYTE_RUN, EncodeByteRun(std::vector<uint8_t>(64000, uint8_t(k))));
  }
  return b.Build();
}

// The frame (1 to 6) whose colour `rgb` is, or 0.
inline int FrameOfColour(uint32_t rgb) {
  for (int k = 0; k < kColourFrames; ++k) {
    if (kFrameColours[k] == rgb) return k + 1;
  }
  return 0;
}

// The frame after `frame`, the passes going round.
inline int NextFrame(int frame) {
  return frame % kColourFrames + 1;
}

// Waits until the frame `shown` reads has stood still for a while, no frame
// at 5 ms a chunk lasting that long while playing; that frame, or 0 when it
// never stood still.
inline int StillFrame(const std::function<int()>& shown) {
  int frame = 0;
  const bool still = WaitUntil([&] {
    const int before = shown();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    frame = shown();
    return frame != 0 && frame == before;
  });
  return still ? frame : 0;
}

}  // namespace palomire::testing
