#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "decode/byte_delta_chunk.h"
#include "decode/byte_run_chunk.h"
#include "decode/chunk_reader.h"
#include "decode/palette_chunk.h"
#include "decode/word_delta_chunk.h"
#include "flic/chunk_kinds.h"

// The decoders by their role in the chunk table (flic/chunk_kinds.h): the one
// dispatch over chunk data, for the player and palomire-info alike.
namespace palomire {

// The palette decoders' largest component (63 or 255) and the right shift
// that makes it a 6-bit DAC value.
constexpr uint8_t LargestComponent(ChunkDecoder decoder) {
  return decoder == ChunkDecoder::kColor64 ? 63 : 255;
}
constexpr int ComponentShift(uint8_t largest_component) {
  return largest_component == 63 ? 0 : 2;
}
// The decoders that write the palette, not the picture.
constexpr bool DecodesPalette(ChunkDecoder decoder) {
  return decoder == ChunkDecoder::kColor64 || decoder == ChunkDecoder::kColor256;
}

// Runs `decoder` over `chunk_buffer`: the palette decoders onto `palette`,
// BYTE_RUN (of `height` lines) and the deltas onto `picture`. Nothing for
// kNone.
template <PictureWriter Picture, PaletteWriter Palette>
std::optional<DataEnd> RunDecoder(ChunkDecoder decoder, std::span<const uint8_t> chunk_buffer,
                                  int height, Picture picture, Palette palette) {
  switch (decoder) {
    case ChunkDecoder::kColor64:
    case ChunkDecoder::kColor256:
      return DecodeColor(chunk_buffer, ComponentShift(LargestComponent(decoder)), palette);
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
