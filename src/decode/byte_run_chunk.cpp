#include "decode/byte_run_chunk.h"

namespace palomire {

DataEnd DecodeByteRunData(std::span<const uint8_t> chunk_buffer, int height, FrameBuffers frames) {
  return DecodeByteRun(chunk_buffer, height, FrameBufferWriter{frames});
}

}  // namespace palomire
