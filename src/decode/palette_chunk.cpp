#include "decode/palette_chunk.h"

namespace palomire {

template DataEnd DecodeColor(std::span<const uint8_t>, int, PaletteTableWriter);

}  // namespace palomire
