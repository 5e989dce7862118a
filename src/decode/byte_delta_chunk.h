#pragma once

#include <cstdint>
#include <span>

#include "display/frame_buffers.h"
#include "player/program.h"

namespace palomire {

// Applies DELTA_FLI data (first line, line count, one packet line per line).
void DecodeByteDeltaData(std::span<const uint8_t> chunk_buffer, FrameBuffers frames);

// DELTA_FLI: reads the chunk's data and applies it to the picture.
void DecodeByteDelta(Program& program, uint32_t data_length);

}  // namespace palomire
