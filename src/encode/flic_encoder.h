#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Whole animations to FLIC files.
namespace palomire {

// One picture of an animation: 320 x height palette indices, row by row, and
// its palette as 8-bit red, green, blue.
struct IndexedFrame {
  int height = 200;
  std::vector<uint8_t> pixels;
  std::array<uint8_t, 768> palette{};
};

enum class FlicKind {
  kFli,  // magic AF11h, 320x200 only, COLOR_64, DELTA_FLI, speed in 1/70 s
  kFlc,  // magic AF12h, 320x200 or 320x400, COLOR_256, DELTA_FLC, speed in ms
};

// The header speed of an FLI: milliseconds as ticks of 1/70 s, rounded to the
// nearest (70 ms -> 5), at most 65535.
uint16_t FliSpeedTicks(int speed_ms);

// The file: header; frame 1 as a full palette and BYTE_RUN (FLI_COPY when that
// is smaller); every later frame as a palette chunk when the palette changed
// and a delta chunk when the picture changed (0 chunks when neither did); then
// the ring frame, from the last frame back to frame 1, not counted in the
// header. Chunks are padded to even sizes, the pad counted in the chunk size.
// Throws std::invalid_argument for no frames, a height other than 200 or 400
// (200 for FLI), frames of different heights, a pixel count that does not
// match the height, or a negative speed.
std::vector<uint8_t> EncodeFlic(std::span<const IndexedFrame> frames, FlicKind kind, int speed_ms);

}  // namespace palomire
