#include "decode/word_delta_chunk.h"

namespace palomire {

template DataEnd DecodeWordDelta(std::span<const uint8_t>, FrameBufferWriter);

}  // namespace palomire
