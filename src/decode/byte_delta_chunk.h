#pragma once

#include <cstdint>
#include <span>

#include "decode/chunk_reader.h"
#include "decode/frame_writer.h"
#include "display/frame_buffers.h"

namespace palomire {

// Applies DELTA_FLI data (first line, line count, one packet line per line).
template <PictureWriter Writer>
DataEnd DecodeByteDelta(std::span<const uint8_t> chunk_buffer, Writer out) {
  // Skip, size and 16 bytes: a short packet's data and what a 16-byte load reads.
  constexpr size_t kFastBytes = 2 + 16;
  ChunkReader data(chunk_buffer);
  const uint32_t first_line = data.U16();
  const uint32_t line_count = data.U16();
  out.LineRange(first_line, line_count);
  if (data.exhausted()) return data.End();
  // No lines, or a last line that does not fit in 16 bits: the chunk changes nothing.
  if (line_count == 0 || first_line + line_count - 1 > 0xFFFF) return data.End();

  for (uint32_t n = first_line; n < first_line + line_count; ++n) {
    // Lines outside the picture are decoded as usual; their writes are dropped.
    auto line = out.Line(n);
    const uint8_t packets = data.U8();
    size_t x = 0;
    for (int i = 0; i < packets; ++i) {
      // Most packets are short: with their bytes in the buffer and 16 pixels
      // of room, a copy or a fill is one 16-byte store, chosen without a branch.
      if (const uint8_t* p = data.Peek(kFastBytes)) {
        const size_t at = x + p[0];
        const int8_t size = int8_t(p[1]);
        const size_t bytes = size_t(size > 0 ? size : -size);
        if (bytes <= 16 && line.Room(at) >= 16) {
          line.Store16(at, size > 0 ? block::Load16(p + 2) : block::Splat(p[2]), bytes);
          // A copy carries its bytes, a run one byte, size 0 none.
          data.Skip(2 + (size > 0 ? bytes : size < 0));
          x = at + bytes;
          out.Packet();
          continue;
        }
      }
      x += data.U8();
      const int8_t size = data.S8();
      if (size > 0) {
        const std::span<const uint8_t> pixels = data.Take(size_t(size));
        // A packet cut off by the end of the buffer ends the chunk; it is not applied.
        if (data.exhausted()) return data.End();
        line.Copy(x, pixels);
        x += pixels.size();
      } else if (size < 0) {
        const uint8_t value = data.U8();
        if (data.exhausted()) return data.End();
        line.Fill(x, size_t(-size), value);
        x += size_t(-size);
      } else if (data.exhausted()) {
        continue;  // the line's end below ends the chunk
      }
      // Size 0 is a copy of no bytes: the packet is its skip and size alone.
      // Encoders write a skip past 255 pixels as skip 255, size 0, and then
      // the next packet's skip byte.
      out.Packet();
    }
    if (data.exhausted()) return data.End();  // the line's packet count was past the end
  }
  return data.End();
}

// Playback's instance, compiled once in the decode library.
extern template DataEnd DecodeByteDelta(std::span<const uint8_t>, FrameBufferWriter);

}  // namespace palomire
