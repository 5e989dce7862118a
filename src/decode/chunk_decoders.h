#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "decode/byte_delta_chunk.h"
#include "decode/byte_run_chunk.h"
#include "decode/chunk_reader.h"
#include "decode/chunk_types.h"
#include "decode/palette_chunk.h"
#include "decode/word_delta_chunk.h"

// Which decoder takes a chunk of each type: the one table, for the player's
// dispatch and for palomire-info alike.
namespace palomire {

enum class ChunkDecoder : uint8_t {
  kNone,  // BLACK, FLI_COPY, PSTAMP and unknown types: no decoder over ChunkBuffer
  kColor64,
  kColor256,
  kByteRun,
  kByteDelta,
  kWordDelta,
};

constexpr ChunkDecoder DecoderOf(uint16_t chunk_type) {
  switch (chunk_type) {
    case COLOR_64:
      return ChunkDecoder::kColor64;
    case COLOR_256:
      return ChunkDecoder::kColor256;
    case BYTE_RUN:
      return ChunkDecoder::kByteRun;
    case DELTA_FLI:
      return ChunkDecoder::kByteDelta;
    case DELTA_FLC:
      return ChunkDecoder::kWordDelta;
    default:
      return ChunkDecoder::kNone;
  }
}

constexpr bool HasDecoder(uint16_t chunk_type) {
  return DecoderOf(chunk_type) != ChunkDecoder::kNone;
}

// The palette decoders' largest component (63 or 255) and the right shift
// that makes it a 6-bit DAC value.
constexpr uint8_t LargestComponent(ChunkDecoder decoder) {
  return decoder == ChunkDecoder::kColor64 ? 63 : 255;
}
constexpr int ComponentShift(uint8_t largest_component) {
  return largest_component == 63 ? 0 : 2;
}

// Runs `decoder` over `chunk_buffer`: the palette decoders onto `palette`,
// BYTE_RUN (of `height` lines) and the deltas onto `picture`. Nothing for
// kNone.
template <typename PictureWriter, typename PaletteWriter>
std::optional<DataEnd> RunDecoder(ChunkDecoder decoder, std::span<const uint8_t> chunk_buffer,
                                  int height, PictureWriter picture, PaletteWriter palette) {
  switch (decoder) {
    case ChunkDecoder::kColor64:
    case ChunkDecoder::kColor256:
      return DecodeColors(chunk_buffer, ComponentShift(LargestComponent(decoder)), palette);
    case ChunkDecoder::kByteRun:
      return DecodeByteRun(chunk_buffer, height, picture);
    case ChunkDecoder::kByteDelta:
      return DecodeByteDelta(chunk_buffer, picture);
    case ChunkDecoder::kWordDelta:
      return DecodeWordDelta(chunk_buffer, picture);
    case ChunkDecoder::kNone:
      break;
  }
  return std::nullopt;
}

}  // namespace palomire
