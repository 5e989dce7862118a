#include "decode/byte_run_chunk.h"

namespace palomire {

template DataEnd DecodeByteRun(std::span<const uint8_t>, int, FrameBufferWriter);

}  // namespace palomire
