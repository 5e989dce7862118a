#pragma once

#include <cstdint>

#include "flic/picture_sizes.h"

namespace palomire {

// The player's ChunkBuffer: room for one chunk's data, more than any
// well-formed 320x400 chunk needs.
constexpr uint32_t kChunkBufferBytes = 256 * 1024;
static_assert(kChunkBufferBytes == kOwnSizeLeastChunkBuffer,
              "a picture of its own size has at least the DOS sizes' chunk buffer");

}  // namespace palomire
