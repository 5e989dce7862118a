#include "decode/byte_run_chunk.h"

namespace palomire {

DataEnd DecodeByteRunData(std::span<const uint8_t> chunk_buffer, int height, FrameBuffers frames) {
  FrameBufferWriter out{frames};
  return DecodeByteRun(chunk_buffer, height, out);
}

}  // namespace palomire
