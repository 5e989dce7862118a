#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "decode/chunk_reader.h"
#include "display/frame_buffers.h"

namespace palomire {

// What a chunk's decoder did, counted as it ran: the player's own decoder,
// with a writer that counts besides writing.
struct ChunkChanges {
  uint64_t packets = 0;  // packets applied
  // DELTA_FLI: the first line and the line count from the chunk's start;
  // BYTE_RUN: the lines decoded; DELTA_FLC: the packet lines.
  uint32_t first_line = 0;
  uint32_t lines = 0;
  uint64_t skipped_lines = 0;  // DELTA_FLC line skips
  uint32_t last_pixels = 0;    // DELTA_FLC last-pixel words
  uint32_t entries = 0;        // palette entries set (those inside the table)
  DataEnd end;                 // where the decoder stopped
};

// Decodes `chunk_buffer` with the decoder of `chunk_type`, as the player's
// dispatch does: COLOR_64 and COLOR_256 onto `palette` (6-bit entries),
// BYTE_RUN (of `height` lines), DELTA_FLI and DELTA_FLC onto `frames`.
// Nothing for a type without a decoder.
std::optional<ChunkChanges> DecodeAndCount(uint16_t chunk_type,
                                           std::span<const uint8_t> chunk_buffer, int height,
                                           FrameBuffers frames, std::span<uint8_t, 768> palette);

}  // namespace palomire
