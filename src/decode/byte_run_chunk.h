#pragma once

#include <cstdint>
#include <span>

#include "display/frame_buffers.h"
#include "player/program.h"

namespace palomire {

// Decodes BYTE_RUN data: one run-length line for each of `height` picture lines.
void DecodeByteRunData(std::span<const uint8_t> chunk_buffer, int height, FrameBuffers frames);

// BYTE_RUN: reads the chunk's data and decodes the whole picture.
void DecodeByteRun(Program& program, uint32_t data_length);
// BLACK: every pixel to 0; reads nothing.
void ClearFrames(Program& program);
// FLI_COPY: 64000 bytes straight into FrameBuffer1 and, in a 400-line
// animation, 64000 more into FrameBuffer2, whatever the chunk size says.
void LoadRawFrame(Program& program);

}  // namespace palomire
