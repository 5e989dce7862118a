#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "decode/chunk_reader.h"

namespace palomire {

// What a chunk's data change, counted by walking its packets the way its
// decoder reads them, without writing anything. The walk stops where the
// decoder stops, so `end` equals the decoder's own DataEnd on the same data.
struct ChunkChanges {
  uint64_t packets = 0;
  // DELTA_FLI: the first line and the line count from the chunk's start;
  // BYTE_RUN: the lines decoded; DELTA_FLC: the packet lines.
  uint32_t first_line = 0;
  uint32_t lines = 0;
  uint64_t skipped_lines = 0;  // DELTA_FLC line skips
  uint32_t last_pixels = 0;    // DELTA_FLC last-pixel words
  uint32_t entries = 0;        // palette entries set (those inside the table)
  DataEnd end;
};

// The changes of COLOR_64, COLOR_256, BYTE_RUN (of `height` lines), DELTA_FLI
// or DELTA_FLC data; nothing for other types.
ChunkChanges WalkChunkData(uint16_t chunk_type, std::span<const uint8_t> data, int height);

}  // namespace palomire
