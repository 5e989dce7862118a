#pragma once

#include <cstdint>
#include <span>

#include "decode/chunk_reader.h"
#include "display/frame_buffers.h"

namespace palomire {

// Applies DELTA_FLC data (line count, then opcode words and packets of pixel pairs).
DataEnd DecodeWordDeltaData(std::span<const uint8_t> chunk_buffer, FrameBuffers frames);

}  // namespace palomire
