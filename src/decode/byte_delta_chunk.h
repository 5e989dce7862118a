#pragma once

#include <cstdint>
#include <span>

#include "decode/chunk_reader.h"
#include "display/frame_buffers.h"

namespace palomire {

// Applies DELTA_FLI data (first line, line count, one packet line per line).
DataEnd DecodeByteDeltaData(std::span<const uint8_t> chunk_buffer, FrameBuffers frames);

}  // namespace palomire
