#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "display/frame_buffers.h"

namespace palomire {

// The short packets deltas are mostly made of, as one 16-byte store: with 16
// bytes of room at the destination, the first n bytes of a 16-byte value are
// stored and the rest written back as they were, so no branch depends on the
// length, which varies from packet to packet. (Byte-run packets are written
// back to back, where reading back what the last store wrote would stall; they
// keep the library's block copies.)
namespace block {

struct Bytes16 {
  uint64_t lo, hi;
};

inline Bytes16 Load16(const uint8_t* p) {
  Bytes16 v;
  std::memcpy(&v.lo, p, 8);
  std::memcpy(&v.hi, p + 8, 8);
  return v;
}

// A byte, or a pair of bytes, repeated through the 16.
inline Bytes16 Splat(uint8_t value) {
  const uint64_t all = 0x0101010101010101ull * value;
  return {all, all};
}
inline Bytes16 SplatPair(const uint8_t* pair) {
  uint16_t word;
  std::memcpy(&word, pair, 2);  // each 16-bit lane then holds the pair in memory order
  const uint64_t all = 0x0001000100010001ull * word;
  return {all, all};
}

// 16 bytes of FFh then 16 of 00h: the 16 bytes from [16 - n] select the first n.
inline constexpr uint8_t kSelect[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The first n (at most 16) bytes of `value`, the rest of the 16 as `dst` holds them.
inline void Store16Masked(uint8_t* dst, Bytes16 value, size_t n) {
  const Bytes16 keep = Load16(dst);
  const Bytes16 take = Load16(kSelect + 16 - n);
  const uint64_t lo = (value.lo & take.lo) | (keep.lo & ~take.lo);
  const uint64_t hi = (value.hi & take.hi) | (keep.hi & ~take.hi);
  std::memcpy(dst, &lo, 8);
  std::memcpy(dst + 8, &hi, 8);
}

}  // namespace block

// Writes the pixels of one picture line. Pixel x is the byte at the line's row
// start + x of its frame buffer: x is never compared with the row width, so
// in the DOS sizes packets run on into the following rows of the same buffer.
// The writer holds the bytes from the row start on that it may write (to the
// buffer's end, or in a picture of its own size to the row's end); pixels past
// them are dropped (each block is clipped, so nothing outside is written), and
// a line outside the picture drops all its pixels.
class LineWriter {
 public:
  LineWriter() = default;
  explicit LineWriter(std::span<uint8_t> writable) : tail_(writable) {}

  // Pixels that can be written from x on.
  size_t Room(size_t x) const { return x < tail_.size() ? tail_.size() - x : 0; }
  // The first n (at most 16) bytes of `value` at x; needs Room(x) >= 16.
  void Store16(size_t x, block::Bytes16 value, size_t n) {
    block::Store16Masked(tail_.data() + x, value, n);
  }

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
// row `line` - 200 of FrameBuffer2 for 200-399 when FrameBuffer2 exists; in a
// picture of its own size, row `line` of its `rows`, holding that row alone.
// Any other line is outside the picture and gets a writer that drops everything.
inline LineWriter PictureLine(FrameBuffers frames, uint64_t line) {
  const uint64_t rows = uint64_t(frames.rows);
  uint8_t* buffer = nullptr;
  uint64_t row = line;
  if (line < rows) {
    buffer = frames.FrameBuffer1;
  } else if (line < 2 * rows) {
    buffer = frames.FrameBuffer2;
    row = line - rows;
  }
  if (buffer == nullptr) return LineWriter();
  const size_t width = size_t(frames.width);
  const size_t start = size_t(row) * width;
  const size_t room = frames.own_size ? width : frames.bytes() - start;
  return LineWriter(std::span<uint8_t>(buffer + start, room));
}

// What the picture decoders write to. The decoders are templates over their
// writer, so palomire-info runs the same code with a writer that also counts
// what they do. A writer is a few pointers, taken by value so that the
// decoder keeps it in registers; one that counts holds a reference to its
// counts.
//   Line(n)            the LineWriter of picture line n
//   Width()            pixels per row: the DELTA_FLC last pixel is Width() - 1
//   LinesToWidth()     BYTE_RUN lines end where the row is full, not after
//                      their packet count (pictures of their own size)
//   Packet()           a packet was applied
//   LineDone()         a line's packets were all applied (BYTE_RUN lines,
//                      DELTA_FLC packet lines)
//   LinesSkipped(n)    a DELTA_FLC line skip of n lines
//   LastPixel()        a DELTA_FLC last-pixel word
//   LineRange(f, n)    DELTA_FLI's first line and line count
template <typename Writer>
concept PictureWriter = std::copy_constructible<Writer> &&
    requires(Writer writer, const Writer& seen, uint64_t line, uint32_t n) {
  { seen.Line(line) } -> std::same_as<LineWriter>;
  { seen.Width() } -> std::same_as<int>;
  { seen.LinesToWidth() } -> std::same_as<bool>;
  writer.Packet();
  writer.LineDone();
  writer.LinesSkipped(line);
  writer.LastPixel();
  writer.LineRange(n, n);
};

// The writer for playback: the frame buffers, with counting hooks that are
// empty and compile to nothing.
struct FrameBufferWriter {
  FrameBuffers frames;
  LineWriter Line(uint64_t line) const { return PictureLine(frames, line); }
  int Width() const { return frames.width; }
  bool LinesToWidth() const { return frames.own_size; }
  void Packet() {}
  void LineDone() {}
  void LinesSkipped(uint64_t /*lines*/) {}
  void LastPixel() {}
  void LineRange(uint32_t /*first*/, uint32_t /*count*/) {}
};
static_assert(PictureWriter<FrameBufferWriter>);

}  // namespace palomire
