#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "decode/byte_delta_chunk.h"
#include "decode/byte_run_chunk.h"
#include "decode/palette_chunk.h"
#include "decode/word_delta_chunk.h"
#include "display/frame_buffers.h"

// One fuzz input for a chunk decoder: byte 0 chooses the set-up, the rest is
// the chunk buffer, exactly as long as the input so that any read past it is
// caught. With kOwnSize the picture is one of its own size, whose width and
// height bytes 1-3 give, and the chunk buffer follows them. Shared by the
// fuzz targets and the regression test that replays their saved inputs.
namespace palomire::fuzz {

// Selector bits.
constexpr uint8_t kColor256 = 0x01;           // palette: 8-bit components (shift 2), else 6-bit
constexpr uint8_t kHeight400 = 0x01;          // byte run: 400 lines, else 200
constexpr uint8_t kFrameBuffer2 = 0x02;       // byte run: FrameBuffer2 exists
constexpr uint8_t kDeltaFrameBuffer2 = 0x01;  // deltas: FrameBuffer2 exists
// Byte run and deltas: a picture of its own size, 1 + (bytes 1-2 mod 1024)
// wide and 1 + byte 3 high. (The palette decoder has no picture; its chunk
// buffer follows those bytes all the same.)
constexpr uint8_t kOwnSize = 0x80;

// Frame buffers of exactly 64000 bytes each, on the heap, so that a write
// past either end is caught.
class FuzzFrames {
 public:
  FuzzFrames()
      : one_(std::make_unique<uint8_t[]>(kFrameBufferBytes)),
        two_(std::make_unique<uint8_t[]>(kFrameBufferBytes)) {}
  FrameBuffers With(bool frame_buffer_2) const {
    return {one_.get(), frame_buffer_2 ? two_.get() : nullptr};
  }

 private:
  std::unique_ptr<uint8_t[]> one_;
  std::unique_ptr<uint8_t[]> two_;
};

inline uint8_t Selector(std::span<const uint8_t> input) {
  return input.empty() ? 0 : input[0];
}

// The picture an input decodes onto.
struct InputPicture {
  bool own_size = false;
  int width = kPictureWidth;  // of a picture of its own size
  int height = 0;
  size_t set_up_bytes = 1;  // before the chunk buffer
  size_t FrameBuffer1Bytes() const {
    return own_size ? size_t(width) * size_t(height) : kFrameBufferBytes;
  }
};

inline InputPicture PictureOf(std::span<const uint8_t> input) {
  if ((Selector(input) & kOwnSize) == 0 || input.size() < 4) return {};
  return {true, 1 + (input[1] | input[2] << 8) % 1024, 1 + input[3], 4};
}

inline std::span<const uint8_t> ChunkBufferOf(std::span<const uint8_t> input) {
  return input.subspan(std::min(input.size(), PictureOf(input).set_up_bytes));
}

// Where a decoder input writes: both frame buffers (a selector bit says
// whether the decoder is given FrameBuffer2), or FrameBuffer1 alone as a
// picture of its own size, and a palette table.
struct DecoderOutputs {
  uint8_t* frame_buffer_1;
  uint8_t* frame_buffer_2;
  std::span<uint8_t, 768> table;
  InputPicture picture = {};
  FrameBuffers With(bool frame_buffer_2_exists) const {
    if (picture.own_size) return OwnSizeFrames(frame_buffer_1, picture.width, picture.height);
    return {frame_buffer_1, frame_buffer_2_exists ? frame_buffer_2 : nullptr};
  }
};

// Each decoder with the set-up `selector` chooses, on `chunk_buffer`.
inline DataEnd DecodeColorInput(uint8_t selector, std::span<const uint8_t> chunk_buffer,
                                DecoderOutputs out) {
  const int shift = (selector & kColor256) != 0 ? 2 : 0;
  return DecodeColor(chunk_buffer, shift, PaletteTableWriter{out.table});
}

inline DataEnd DecodeByteRunInput(uint8_t selector, std::span<const uint8_t> chunk_buffer,
                                  DecoderOutputs out) {
  const int height = out.picture.own_size           ? out.picture.height
                     : (selector & kHeight400) != 0 ? 400
                                                    : 200;
  return DecodeByteRun(chunk_buffer, height,
                       FrameBufferWriter{out.With((selector & kFrameBuffer2) != 0)});
}

inline DataEnd DecodeByteDeltaInput(uint8_t selector, std::span<const uint8_t> chunk_buffer,
                                    DecoderOutputs out) {
  return DecodeByteDelta(chunk_buffer,
                         FrameBufferWriter{out.With((selector & kDeltaFrameBuffer2) != 0)});
}

inline DataEnd DecodeWordDeltaInput(uint8_t selector, std::span<const uint8_t> chunk_buffer,
                                    DecoderOutputs out) {
  return DecodeWordDelta(chunk_buffer,
                         FrameBufferWriter{out.With((selector & kDeltaFrameBuffer2) != 0)});
}

using DecodeInput = DataEnd (*)(uint8_t, std::span<const uint8_t>, DecoderOutputs);

// A fuzz input on outputs of exactly their sizes, kept from one input to the
// next (a picture of its own size gets its own, of exactly its size).
inline void RunInput(DecodeInput decode, std::span<const uint8_t> input) {
  static const FuzzFrames frames;
  static const auto table = std::make_unique<uint8_t[]>(768);
  const InputPicture picture = PictureOf(input);
  std::unique_ptr<uint8_t[]> own;
  if (picture.own_size) own = std::make_unique<uint8_t[]>(picture.FrameBuffer1Bytes());
  const FrameBuffers both = frames.With(true);
  decode(Selector(input), ChunkBufferOf(input),
         {own ? own.get() : both.FrameBuffer1, both.FrameBuffer2,
          std::span<uint8_t, 768>(table.get(), 768), picture});
}

inline void RunColorInput(std::span<const uint8_t> input) {
  RunInput(DecodeColorInput, input);
}
inline void RunByteRunInput(std::span<const uint8_t> input) {
  RunInput(DecodeByteRunInput, input);
}
inline void RunByteDeltaInput(std::span<const uint8_t> input) {
  RunInput(DecodeByteDeltaInput, input);
}
inline void RunWordDeltaInput(std::span<const uint8_t> input) {
  RunInput(DecodeWordDeltaInput, input);
}

}  // namespace palomire::fuzz
