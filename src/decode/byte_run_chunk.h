#pragma once

#include <cstdint>
#include <span>

#include "decode/chunk_reader.h"
#include "display/frame_buffers.h"

namespace palomire {

// Decodes BYTE_RUN data: one run-length line for each of `height` picture lines.
DataEnd DecodeByteRunData(std::span<const uint8_t> chunk_buffer, int height, FrameBuffers frames);

}  // namespace palomire
