#include "inspect/chunk_decode.h"

#include "decode/byte_delta_chunk.h"
#include "decode/byte_run_chunk.h"
#include "decode/palette_chunk.h"
#include "decode/word_delta_chunk.h"
#include "player/flic_records.h"

namespace palomire {

bool HasDecoder(uint16_t chunk_type) {
  switch (chunk_type) {
    case COLOR_64:
    case COLOR_256:
    case BYTE_RUN:
    case DELTA_FLI:
    case DELTA_FLC:
      return true;
    default:
      return false;
  }
}

std::optional<DataEnd> DecodeChunkData(uint16_t chunk_type, std::span<const uint8_t> data,
                                       int height, FrameBuffers frames,
                                       std::span<uint8_t, 768> palette) {
  switch (chunk_type) {
    case COLOR_64:
    case COLOR_256:
      // The DAC takes 6 bits: COLOR_256 components (up to 255) lose their low 2.
      return DecodeColorData(data, chunk_type == COLOR_64 ? 0 : 2, palette);
    case BYTE_RUN:
      return DecodeByteRunData(data, height, frames);
    case DELTA_FLI:
      return DecodeByteDeltaData(data, frames);
    case DELTA_FLC:
      return DecodeWordDeltaData(data, frames);
    default:
      return std::nullopt;
  }
}

}  // namespace palomire
