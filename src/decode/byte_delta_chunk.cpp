#include "decode/byte_delta_chunk.h"

namespace palomire {

DataEnd DecodeByteDeltaData(std::span<const uint8_t> chunk_buffer, FrameBuffers frames) {
  return DecodeByteDelta(chunk_buffer, FrameBufferWriter{frames});
}

}  // namespace palomire
