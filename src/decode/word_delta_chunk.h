#pragma once

#include <cstdint>
#include <span>

#include "display/frame_buffers.h"
#include "player/program.h"

namespace palomire {

// Applies DELTA_FLC data (line count, then opcode words and packets of pixel pairs).
void DecodeWordDeltaData(std::span<const uint8_t> chunk_buffer, FrameBuffers frames);

// DELTA_FLC: reads the chunk's data and applies it to the picture.
void DecodeWordDelta(Program& program, uint32_t data_length);

}  // namespace palomire
