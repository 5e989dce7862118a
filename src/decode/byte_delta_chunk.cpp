#include "decode/byte_delta_chunk.h"

namespace palomire {

template DataEnd DecodeByteDelta(std::span<const uint8_t>, FrameBufferWriter);

}  // namespace palomire
