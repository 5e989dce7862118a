#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "decode/chunk_reader.h"
#include "decode/frame_writer.h"
#include "display/frame_buffers.h"

namespace palomire {

namespace word_delta {

// Skip, count and 32 bytes: a short packet's data and what two 16-byte loads read.
constexpr size_t kFastBytes = 2 + 32;

// Applies one packet line's `packets` packets; false when the data ran out.
template <PictureWriter Writer, typename Line>
bool DecodePacketLine(ChunkReader& data, Writer& out, Line line, uint16_t packets) {
  size_t x = 0;
  for (uint32_t i = 0; i < packets; ++i) {
    // Most packets are short: with their bytes in the buffer and 32 pixels of
    // room, a copy or a fill of up to 16 pairs is two 16-byte stores, chosen
    // without a branch (the second stores none of its bytes for 8 pairs or
    // fewer): 12% off a 640x480 file's decoding time, 6% off 320x400's.
    if (const uint8_t* p = data.Peek(kFastBytes)) {
      const size_t at = x + p[0];
      const int8_t count = int8_t(p[1]);
      const size_t bytes = 2 * size_t(count < 0 ? -count : count);
      if (bytes <= 32 && line.Room(at) >= 32) {
        const block::Bytes16 first = count < 0 ? block::SplatPair(p + 2) : block::Load16(p + 2);
        const block::Bytes16 second = count < 0 ? first : block::Load16(p + 18);
        line.Store16(at, first, std::min<size_t>(bytes, 16));
        line.Store16(at + 16, second, bytes > 16 ? bytes - 16 : 0);
        data.Skip(count < 0 ? 4 : 2 + bytes);
        x = at + bytes;
        out.Packet();
        continue;
      }
    }
    x += data.U8();
    const int8_t count = data.S8();
    if (count < 0) {
      const std::span<const uint8_t> pair = data.Take(2);
      // A packet cut off by the end of the buffer ends the chunk; it is not applied.
      if (data.exhausted()) return false;
      line.FillPairs(x, size_t(-count), pair[0], pair[1]);
      x += 2 * size_t(-count);
    } else {
      // Count 0 is a copy of no pairs; the line's next packet follows. Only
      // the packet count ends a line: a count's sign tells a copy (positive)
      // from a repeat (negative), and an encoder has no reason to write a
      // packet that changes nothing, so 0 marks no end of line either.
      const std::span<const uint8_t> pixels = data.Take(2 * size_t(count));
      if (data.exhausted()) return false;
      line.Copy(x, pixels);
      x += pixels.size();
    }
    out.Packet();
  }
  return true;
}

}  // namespace word_delta

// Applies DELTA_FLC data (line count, then opcode words and packets of pixel pairs).
template <PictureWriter Writer>
DataEnd DecodeWordDelta(std::span<const uint8_t> chunk_buffer, Writer out) {
  const size_t last_pixel = size_t(out.Width()) - 1;
  ChunkReader data(chunk_buffer);
  uint32_t lines_left = data.U16();  // counts packet-count words only
  uint64_t y = 0;                    // the current line; only grows
  while (lines_left > 0) {
    const uint16_t word = data.U16();
    if (data.exhausted()) return data.End();  // decoding ends where the buffer does
    if ((word & 0xC000) == 0xC000) {
      y += 0x10000u - word;  // line skip: the word's magnitude as a signed number
      out.LinesSkipped(0x10000u - word);
    } else if ((word & 0x8000) != 0) {
      // The last pixel of the current line; lines outside the picture drop it.
      out.Line(y).Put(last_pixel, uint8_t(word & 0xFF));
      out.LastPixel();
    } else {
      --lines_left;
      // Lines outside the picture are decoded as usual; their writes are dropped.
      if (!word_delta::DecodePacketLine(data, out, out.Line(y), word)) return data.End();
      out.LineDone();
      ++y;
    }
  }
  return data.End();
}

// Playback's instance, compiled once in the decode library.
extern template DataEnd DecodeWordDelta(std::span<const uint8_t>, FrameBufferWriter);

}  // namespace palomire
