#include "decode/palette_chunk.h"

namespace palomire {

DataEnd DecodeColorData(std::span<const uint8_t> chunk_buffer, int shift,
                        std::span<uint8_t, 768> table) {
  return DecodeColors(chunk_buffer, shift, PaletteTableWriter{table});
}

}  // namespace palomire
