#include "decode/word_delta_chunk.h"

namespace palomire {

DataEnd DecodeWordDeltaData(std::span<const uint8_t> chunk_buffer, FrameBuffers frames) {
  return DecodeWordDelta(chunk_buffer, FrameBufferWriter{frames});
}

}  // namespace palomire
