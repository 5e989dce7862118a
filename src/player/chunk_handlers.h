#pragma once

#include <cstdint>

#include "flic/chunk_kinds.h"

namespace palomire {

struct Program;

// The handlers of the chunks that change the picture or the palette: each
// reads its chunk's data from the animation file (into ChunkBuffer, with one
// read, or straight into the frame buffers) and decodes them.

// The chunks with a decoder (COLOR_64, COLOR_256, BYTE_RUN, DELTA_FLI,
// DELTA_FLC): reads the data into ChunkBuffer and runs `decoder` over the
// whole buffer onto the frame buffers or PaletteTable; a palette decoder then
// loads all 256 entries into the DAC.
void DecodeChunk(Program& program, ChunkDecoder decoder, uint32_t data_length);
// BLACK: every pixel to 0; reads nothing.
void ClearFrames(Program& program);
// FLI_COPY: 64000 bytes straight into FrameBuffer1 and, in a 400-line
// animation, 64000 more into FrameBuffer2, whatever the chunk size says; a
// picture of its own size, width x height bytes into FrameBuffer1.
void LoadRawFrame(Program& program);

}  // namespace palomire
