#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

#include "decode/chunk_reader.h"

namespace palomire {

// What the palette decoder writes to: for playback the table itself; as
// with the picture writers, palomire-info's writer also counts.
//   Colors(entry, rgb, shift)   rgb.size() / 3 entries from `entry` on (all
//                               inside the table), each component >> shift
//   Packet()                    a packet was applied
template <typename Writer>
concept PaletteWriter = std::copy_constructible<Writer> &&
    requires(Writer writer, size_t entry, std::span<const uint8_t> rgb, int shift) {
  writer.Colors(entry, rgb, shift);
  writer.Packet();
};

struct PaletteTableWriter {
  std::span<uint8_t, 768> table;
  void Colors(size_t entry, std::span<const uint8_t> rgb, int shift) {
    // Through a local pointer: a byte store could otherwise alias `table`
    // itself, which would then be read again for every byte.
    uint8_t* const to = table.data() + 3 * entry;
    for (size_t c = 0; c < rgb.size(); ++c) to[c] = uint8_t(rgb[c] >> shift);
  }
  void Packet() {}
};
static_assert(PaletteWriter<PaletteTableWriter>);

// Applies the packets of COLOR_64 / COLOR_256 data to the palette (256
// entries of red, green, blue), each component shifted right by `shift` (0 or 2).
template <PaletteWriter Writer>
DataEnd DecodeColor(std::span<const uint8_t> chunk_buffer, int shift, Writer out) {
  constexpr size_t kEntries = 256;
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
    out.Colors(entry, rgb.first(3 * kept), shift);
    out.Packet();
    entry += count;
  }
  return data.End();
}

// Playback's instance, compiled once in the decode library.
extern template DataEnd DecodeColor(std::span<const uint8_t>, int, PaletteTableWriter);

}  // namespace palomire
