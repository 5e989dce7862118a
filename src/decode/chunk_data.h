#pragma once

#include <cstdint>
#include <span>

#include "player/program.h"

namespace palomire {

// Reads the chunk's `data_length` bytes from the animation file into
// ChunkBuffer from its first byte, with one read, and returns the whole of
// ChunkBuffer: the bytes past the data (a short read's missing part included)
// still hold earlier chunks' data and decode like any others.
std::span<const uint8_t> ReadChunkData(Program& program, uint32_t data_length);

}  // namespace palomire
