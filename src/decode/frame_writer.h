#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "display/frame_buffers.h"

namespace palomire {

// Block copies and fills of the short lengths delta packets mostly have.
// With 16 bytes of room at the destination (and at the source), a block of up
// to 16 bytes is one masked 16-byte store: the bytes past the block are
// written back as they were. No branch depends on the length, which varies
// from packet to packet. Anything else goes to the library.
namespace block {

// 16 bytes of FFh then 16 of 00h: the 16 bytes from [16 - n] select the first n.
inline constexpr uint8_t kSelect[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct Bytes16 {
  uint64_t lo, hi;
};

inline Bytes16 Load16(const uint8_t* p) {
  Bytes16 v;
  std::memcpy(&v.lo, p, 8);
  std::memcpy(&v.hi, p + 8, 8);
  return v;
}

// The first n bytes of `value`, the rest of the 16 as `dst` holds them.
inline void Store16Masked(uint8_t* dst, Bytes16 value, size_t n) {
  const Bytes16 keep = Load16(dst);
  const Bytes16 take = Load16(kSelect + 16 - n);
  const uint64_t lo = (value.lo & take.lo) | (keep.lo & ~take.lo);
  const uint64_t hi = (value.hi & take.hi) | (keep.hi & ~take.hi);
  std::memcpy(dst, &lo, 8);
  std::memcpy(dst + 8, &hi, 8);
}

// `src_room`, `dst_room`: bytes that may be read at src, written at dst.
inline void Copy(uint8_t* dst, size_t dst_room, const uint8_t* src, size_t src_room, size_t n) {
  if (n <= 16 && dst_room >= 16 && src_room >= 16) {
    Store16Masked(dst, Load16(src), n);
  } else {
    std::memcpy(dst, src, n);
  }
}

// `n` bytes of a pattern that repeats every two bytes (16 bytes of it given).
inline void FillRepeating(uint8_t* dst, size_t dst_room, const uint8_t (&pattern)[16], size_t n) {
  if (n <= 16 && dst_room >= 16) {
    Store16Masked(dst, Load16(pattern), n);
    return;
  }
  size_t i = 0;
  for (; i + 16 <= n; i += 16) std::memcpy(dst + i, pattern, 16);
  std::memcpy(dst + i, pattern, n - i);
}

inline void Fill(uint8_t* dst, size_t dst_room, uint8_t value, size_t n) {
  if (n <= 16 && dst_room >= 16) {
    uint8_t pattern[16];
    std::memset(pattern, value, sizeof pattern);
    Store16Masked(dst, Load16(pattern), n);
  } else {
    std::memset(dst, value, n);
  }
}

}  // namespace block

// Writes the pixels of one picture line. Pixel x is the byte at the line's row
// start + x of its frame buffer: x is never compared with the row width, so
// packets run on into the following rows of the same buffer. The writer holds
// the buffer from the row start to the buffer's end; pixels past that end are
// dropped (each block is clipped, so nothing outside the buffer is written), and
// a line outside the picture drops all its pixels.
class LineWriter {
 public:
  LineWriter() = default;
  explicit LineWriter(std::span<uint8_t> to_buffer_end) : tail_(to_buffer_end) {}

  bool in_picture() const { return !tail_.empty(); }

  void Put(size_t x, uint8_t value) {
    if (x < tail_.size()) tail_[x] = value;
  }
  // `count` pixels of `value`, one block fill.
  void Fill(size_t x, size_t count, uint8_t value) {
    const size_t n = Clip(x, count);
    if (n != 0) block::Fill(tail_.data() + x, tail_.size() - x, value, n);
  }
  // The pixels in order, one block copy. `readable` bytes from the first
  // pixel on may be read (at least the pixels).
  void Copy(size_t x, std::span<const uint8_t> pixels, size_t readable = 0) {
    const size_t n = Clip(x, pixels.size());
    if (n != 0) block::Copy(tail_.data() + x, tail_.size() - x, pixels.data(), readable, n);
  }
  // `pairs` times the pixel pair (first, second), one block fill. A pair cut
  // by the buffer's end keeps its first pixel.
  void FillPairs(size_t x, size_t pairs, uint8_t first, uint8_t second) {
    const size_t n = Clip(x, 2 * pairs);
    if (n == 0) return;
    uint8_t* dst = tail_.data() + x;
    uint8_t pattern[16];  // the pair's bytes in memory order, whatever the host's
    for (size_t i = 0; i < sizeof pattern; i += 2) {
      pattern[i] = first;
      pattern[i + 1] = second;
    }
    // An odd n (cut by the buffer's end) ends with a first pixel, as the pattern does.
    block::FillRepeating(dst, tail_.size() - x, pattern, n);
  }

 private:
  size_t Clip(size_t x, size_t count) const {
    return x < tail_.size() ? std::min(count, tail_.size() - x) : 0;
  }

  std::span<uint8_t> tail_;
};

// The writer for picture line `line`: row `line` of FrameBuffer1 below 200,
// row `line` - 200 of FrameBuffer2 for 200-399 when FrameBuffer2 exists.
// Any other line is outside the picture and gets a writer that drops everything.
inline LineWriter PictureLine(FrameBuffers frames, uint64_t line) {
  uint8_t* buffer = nullptr;
  uint64_t row = line;
  if (line < kRowsPerFrameBuffer) {
    buffer = frames.FrameBuffer1;
  } else if (line < 2 * kRowsPerFrameBuffer) {
    buffer = frames.FrameBuffer2;
    row = line - kRowsPerFrameBuffer;
  }
  if (buffer == nullptr) return LineWriter();
  const size_t start = size_t(row) * kPictureWidth;
  return LineWriter(std::span<uint8_t>(buffer + start, kFrameBufferBytes - start));
}

}  // namespace palomire
