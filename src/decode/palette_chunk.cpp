#include "decode/palette_chunk.h"

#include <algorithm>

#include "decode/chunk_reader.h"

namespace palomire {

namespace {
constexpr size_t kEntries = 256;
}

DataEnd DecodeColorData(std::span<const uint8_t> chunk_buffer, int shift,
                        std::span<uint8_t, 768> table) {
  ChunkReader data(chunk_buffer);
  const uint16_t packets = data.U16();
  size_t entry = 0;  // skips count from the entry after the previous packet's last colour
  for (uint32_t i = 0; i < packets; ++i) {
    const uint8_t skip = data.U8();
    const uint8_t count_byte = data.U8();
    const size_t count = count_byte == 0 ? kEntries : count_byte;
    const std::span<const uint8_t> rgb = data.Take(3 * count);
    // A packet cut off by the end of the buffer ends the chunk; it is not applied.
    if (data.exhausted()) return data.End();
    entry += skip;
    // Colours past entry 255 are dropped; the packet still used all its bytes.
    const size_t kept = entry < kEntries ? std::min(count, kEntries - entry) : 0;
    for (size_t c = 0; c < 3 * kept; ++c) table[3 * entry + c] = uint8_t(rgb[c] >> shift);
    entry += count;
  }
  return data.End();
}

}  // namespace palomire
