#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Whole animations to FLIC files.
namespace palomire {

// One picture of an animation: width x height palette indices, row by row,
// and its palette as 8-bit red, green, blue.
struct IndexedFrame {
  int height = 200;
  std::vector<uint8_t> pixels;
  std::array<uint8_t, 768> palette{};
  int width = 320;
};

enum class FlicKind {
  kFli,  // magic AF11h, 320x200 only, COLOR_64, DELTA_FLI, speed in 1/70 s
  kFlc,  // magic AF12h, 320x200 or 320x400 (any size that palomire --any-size
         // plays), COLOR_256, DELTA_FLC, speed in ms
};

// The longest speed, in milliseconds, that each kind's header holds: an FLI's
// 16-bit count of 1/70 s (936221 ms rounds to 65535), an FLC's speed as the
// player reads it, a signed 32-bit number.
int MaxSpeedMs(FlicKind kind);

// The header speed of an FLI: milliseconds as ticks of 1/70 s, rounded to the
// nearest (70 ms -> 5), and at least 1 for any speed above 0, so that a short
// delay never turns into none. Throws std::out_of_range for a speed below 0 or
// past MaxSpeedMs(FlicKind::kFli).
uint16_t FliSpeedTicks(int speed_ms);

// The file, as FlicWriter writes it: header; frame 1 as a full palette and its
// picture; every later frame as a palette chunk when the palette changed and a
// picture chunk when the picture changed (0 chunks when neither did); then the
// ring frame, from the last frame back to frame 1, not counted in the header.
// Throws std::invalid_argument for no frames and for whatever FlicWriter
// refuses.
std::vector<uint8_t> EncodeFlic(std::span<const IndexedFrame> frames, FlicKind kind, int speed_ms);

}  // namespace palomire
