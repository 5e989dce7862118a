#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "decode/chunk_reader.h"
#include "decode/frame_writer.h"
#include "display/frame_buffers.h"
#include "machine/machine.h"
#include "player/program.h"

namespace palomire::test {

constexpr uint8_t kBackground = 0xEE;  // every pixel before decoding

using Bytes = std::vector<uint8_t>;

// Building test data: parts end to end, n copies of a byte, n bytes counting
// up from `first`, a little-endian word.
Bytes Cat(std::initializer_list<Bytes> parts);
Bytes Repeat(size_t n, uint8_t value);
Bytes Ramp(size_t n, uint8_t first);
inline Bytes Le16(uint16_t word) {
  return {uint8_t(word & 0xFF), uint8_t(word >> 8)};
}

// The frame buffers of a 200- or 400-line picture, on the heap at their exact
// size so that AddressSanitizer sees any write past them.
class Picture {
 public:
  explicit Picture(int lines, uint8_t background = kBackground);

  FrameBuffers frames();
  // Pixel x of picture line `line`, counted from the line's row start like the
  // decoders do (x past 319 is in the following rows of the same buffer).
  uint8_t& at(int line, int x);
  void Fill(int line, int x, int count, uint8_t value);
  void Copy(int line, int x, const std::vector<uint8_t>& pixels);

  std::vector<uint8_t> fb1, fb2;  // fb2 empty for 200 lines
};

// Equal pixels, or the first difference as line and pixel.
::testing::AssertionResult SamePicture(const Picture& actual, const Picture& expected);

// One decoder case: data decoded onto a background picture of `lines` lines;
// `expect` applies the changes that should result to a copy of the background.
struct PictureCase {
  std::string name;
  int lines;
  Bytes data;
  std::function<void(Picture&)> expect;
};
using PictureDecoder = std::function<DataEnd(std::span<const uint8_t>, FrameBufferWriter)>;

// How the cases' data are laid out. Every case is decoded from a span that
// ends exactly with its data. Complete data are also decoded with 32 stray
// bytes after them, which brings them in view of the decoders' fast paths (they
// need a packet's longest load in the span): the picture and the bytes read
// must be the same, and neither run may want more data than there is. Data
// cut off inside a packet are decoded only as they are, and must run out.
// Data that leave lines out on purpose (a picture's later lines) are decoded
// only as they are.
enum class CaseData { kComplete, kCut, kAsGiven };
void ExpectPictures(std::span<const PictureCase> cases, const PictureDecoder& decode,
                    CaseData kind);

// A Program of the given height on a fresh machine, as the start-up leaves it:
// ChunkBuffer, frame buffers (FrameBuffer2 only for 400 lines) filled with
// kBackground, FLIHead height set. `OpenFile` puts the animation file in place.
class ProgramRig {
 public:
  explicit ProgramRig(int height);
  ~ProgramRig();

  void OpenFile(const std::vector<uint8_t>& bytes);
  uint32_t FilePosition() { return machine.dos.Tell(program.player.file); }
  std::span<uint8_t> fb1() { return {program.display.frames.FrameBuffer1, kFrameBufferBytes}; }
  std::span<uint8_t> fb2() { return {program.display.frames.FrameBuffer2, kFrameBufferBytes}; }

  Machine machine;
  Program program{machine};

 private:
  std::string path_;
};

}  // namespace palomire::test
