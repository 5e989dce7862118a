#pragma once

#include <cstdint>

namespace palomire {

struct Program;

// The handlers of the chunks that change the picture or the palette: each
// reads its chunk's data from the animation file (into ChunkBuffer, with one
// read, or straight into the frame buffers) and hands them to its decoder.

// COLOR_64 (largest component 63) and COLOR_256 (255): updates PaletteTable
// and loads all 256 entries into the DAC.
void DecodeColor(Program& program, uint32_t data_length, uint8_t largest_component);
// BYTE_RUN: the whole picture.
void DecodeByteRun(Program& program, uint32_t data_length);
// DELTA_FLI and DELTA_FLC: the changes since the previous frame.
void DecodeByteDelta(Program& program, uint32_t data_length);
void DecodeWordDelta(Program& program, uint32_t data_length);
// BLACK: every pixel to 0; reads nothing.
void ClearFrames(Program& program);
// FLI_COPY: 64000 bytes straight into FrameBuffer1 and, in a 400-line
// animation, 64000 more into FrameBuffer2, whatever the chunk size says; a
// picture of its own size, width x height bytes into FrameBuffer1.
void LoadRawFrame(Program& program);

}  // namespace palomire
