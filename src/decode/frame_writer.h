#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "display/frame_buffers.h"

namespace palomire {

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
    if (n != 0) std::memset(tail_.data() + x, value, n);
  }
  // The pixels in order, one block copy.
  void Copy(size_t x, std::span<const uint8_t> pixels) {
    const size_t n = Clip(x, pixels.size());
    if (n != 0) std::memcpy(tail_.data() + x, pixels.data(), n);
  }
  // `pairs` times the pixel pair (first, second), in 16-bit stores. A pair cut
  // by the buffer's end keeps its first pixel.
  void FillPairs(size_t x, size_t pairs, uint8_t first, uint8_t second) {
    const size_t n = Clip(x, 2 * pairs);
    if (n == 0) return;
    uint8_t* dst = tail_.data() + x;
    const uint8_t pair[2] = {first, second};
    uint16_t word;
    std::memcpy(&word, pair, 2);  // the pair's bytes in memory order, whatever the host's
    for (size_t i = 0; i + 1 < n; i += 2) std::memcpy(dst + i, &word, 2);
    if (n % 2 != 0) dst[n - 1] = first;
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
