#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "decode/chunk_reader.h"
#include "display/frame_buffers.h"

namespace palomire {

// Decodes a chunk's data held in memory with the decoder of its type: COLOR_64
// and COLOR_256 onto `palette` (6-bit entries), BYTE_RUN (of `height` lines),
// DELTA_FLI and DELTA_FLC onto `frames`. Returns where the decoder stopped, or
// nothing for a type that has no decoder.
// Whether DecodeChunkData has a decoder for the type.
bool HasDecoder(uint16_t chunk_type);

std::optional<DataEnd> DecodeChunkData(uint16_t chunk_type, std::span<const uint8_t> data,
                                       int height, FrameBuffers frames,
                                       std::span<uint8_t, 768> palette);

}  // namespace palomire
