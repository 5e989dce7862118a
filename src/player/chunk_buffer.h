#pragma once

#include <cstdint>

namespace palomire {

// The player's ChunkBuffer: room for one chunk's data, more than any
// well-formed 320x400 chunk needs.
constexpr uint32_t kChunkBufferBytes = 256 * 1024;

}  // namespace palomire
