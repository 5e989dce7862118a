#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "display/frame_buffers.h"
#include "support/temp_dir.h"

namespace palomire::encode_test {

using Bytes = std::vector<uint8_t>;

// Pictures of 320 x height pixels.
Bytes FlatPicture(int height, uint8_t value);
Bytes NoisePicture(int height, std::mt19937& rng);
// Vertical stripes `width` pixels wide, cycling through `colours` values.
Bytes StripePicture(int height, int width, int colours);

// A picture in frame buffers of their own, as the player holds it: 200 rows in
// FrameBuffer1 and, for 400 lines, 200 more in FrameBuffer2.
class DecodedPicture {
 public:
  explicit DecodedPicture(std::span<const uint8_t> pixels);
  FrameBuffers frames();
  Bytes pixels() const;

 private:
  Bytes first_;
  Bytes second_;
};

// A FLIC file as the inspector walks it: every frame in the file, the ring
// frame included, with the picture and the palette (6-bit values) after it.
// Any finding of the inspector is a problem of the file, and so is what the
// encoder never writes though players take it: a size field other than the
// file's size, a first-frame field of 0, a 00A1h frame, an odd chunk size, a
// chunk type the encoder has no use for, a decoder that does not end at its
// data's end (or before its pad byte), bytes after the ring frame.
struct PlayedFrame {
  Bytes pixels;
  std::array<uint8_t, 768> palette{};
  std::vector<uint16_t> chunk_types;
  std::vector<size_t> chunk_data_bytes;  // data length of each chunk, pad included
};
struct PlayedFlic {
  std::string problem;  // what is wrong with the container, empty when nothing is
  std::vector<PlayedFrame> frames;
};
PlayedFlic PlayFlic(const Bytes& file);

// Packet layouts that the project's decoders would accept but that other
// readers may not, or that waste bytes, in data turning `before` into `after`:
// a packet reaching past the row's end or starting at an unchanged pixel
// (pair), a row not covered whole by BYTE_RUN, a DELTA_FLC packet whose count
// byte is 0, a DELTA_FLI packet of size 0 other than skip 255 before another
// packet, bytes before or after the data's end. The one packet that may start
// at an unchanged pair is how DELTA_FLC passes a skip past 254: skip 254 and a
// copy of one pair, followed by another packet. Empty when the data keep to
// these layouts.
std::string ByteRunShapeProblem(const Bytes& data, int height);
std::string ByteDeltaShapeProblem(const Bytes& data, const Bytes& before, const Bytes& after);
std::string WordDeltaShapeProblem(const Bytes& data, const Bytes& before, const Bytes& after);

inline uint16_t U16(const Bytes& b, size_t at) {
  return uint16_t(b[at] | b[at + 1] << 8);
}
inline uint32_t U32(const Bytes& b, size_t at) {
  return U16(b, at) | uint32_t(U16(b, at + 2)) << 16;
}

}  // namespace palomire::encode_test

namespace palomire::encode_test {

using TempDir = palomire::testing::TempDir;

// Writes a PNG of any colour type and bit depth, its samples taken from
// `samples` (one byte each, row by row) or all 1; an indexed one gets a palette
// of 16 black entries (fewer when the depth holds fewer). False on failure.
bool WriteAnyPng(const std::string& path, int width, int height, int colour_type, int bit_depth,
                 const Bytes& samples = {});

// Writes the start of an 8-bit indexed PNG of any size: header and palette,
// then the file ends where its pixel data begins. False on failure.
bool WriteHeaderOnlyPng(const std::string& path, int width, int height);

// Writes an 8-bit indexed PNG by hand, as broken writers do: `indices` (width x
// height) whatever the palette of `palette_entries` grey entries holds, and
// `extra_bytes` zeros compressed after the rows in the pixel data. False on
// failure.
bool WriteRawIndexedPng(const std::string& path, int width, int height, int palette_entries,
                        const Bytes& indices, size_t extra_bytes = 0);

}  // namespace palomire::encode_test
