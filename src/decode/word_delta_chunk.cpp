#include "decode/word_delta_chunk.h"

namespace palomire {

DataEnd DecodeWordDeltaData(std::span<const uint8_t> chunk_buffer, FrameBuffers frames) {
  FrameBufferWriter out{frames};
  return DecodeWordDelta(chunk_buffer, out);
}

}  // namespace palomire
