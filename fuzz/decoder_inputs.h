#pragma once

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
// caught. Shared by the fuzz targets and the regression test that replays
// their saved inputs.
namespace palomire::fuzz {

// Selector bits.
constexpr uint8_t kColor256 = 0x01;           // palette: 8-bit components (shift 2), else 6-bit
constexpr uint8_t kHeight400 = 0x01;          // byte run: 400 lines, else 200
constexpr uint8_t kFrameBuffer2 = 0x02;       // byte run: FrameBuffer2 exists
constexpr uint8_t kDeltaFrameBuffer2 = 0x01;  // deltas: FrameBuffer2 exists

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
inline std::span<const uint8_t> ChunkBufferOf(std::span<const uint8_t> input) {
  return input.empty() ? input : input.subspan(1);
}

// Where a decoder input writes: both frame buffers (a selector bit says
// whether the decoder is given FrameBuffer2) and a palette table.
struct DecoderOutputs {
  uint8_t* frame_buffer_1;
  uint8_t* frame_buffer_2;
  std::span<uint8_t, 768> table;
  FrameBuffers With(bool frame_buffer_2_exists) const {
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
  const int height = (selector & kHeight400) != 0 ? 400 : 200;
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

// A fuzz input on outputs of exactly their sizes, kept from one input to the next.
inline void RunInput(DecodeInput decode, std::span<const uint8_t> input) {
  static const FuzzFrames frames;
  static const auto table = std::make_unique<uint8_t[]>(768);
  const FrameBuffers both = frames.With(true);
  decode(Selector(input), ChunkBufferOf(input),
         {both.FrameBuffer1, both.FrameBuffer2, std::span<uint8_t, 768>(table.get(), 768)});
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
