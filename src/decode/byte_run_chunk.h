#pragma once

#include <cstdint>
#include <span>

#include "decode/chunk_reader.h"
#include "decode/frame_writer.h"
#include "display/frame_buffers.h"

namespace palomire {

// Decodes BYTE_RUN data: one run-length line for each of `height` picture lines.
template <PictureWriter Writer>
DataEnd DecodeByteRun(std::span<const uint8_t> chunk_buffer, int height, Writer out) {
  ChunkReader data(chunk_buffer);
  for (int y = 0; y < height; ++y) {
    auto line = out.Line(uint64_t(y));
    const uint8_t packets = data.U8();
    size_t x = 0;
    for (int i = 0; i < packets; ++i) {
      const int8_t count = data.S8();
      if (count > 0) {
        const uint8_t value = data.U8();
        // A packet cut off by the end of the buffer ends the chunk; it is not applied.
        if (data.exhausted()) return data.End();
        line.Fill(x, size_t(count), value);
        x += size_t(count);
      } else {
        const std::span<const uint8_t> pixels = data.Take(size_t(-count));
        if (data.exhausted()) return data.End();
        line.Copy(x, pixels);
        x += pixels.size();
      }
      out.Packet();
    }
    if (data.exhausted()) return data.End();  // the line's packet count was past the end
    out.LineDone();
  }
  return data.End();
}

// Playback's instance, compiled once in the decode library.
extern template DataEnd DecodeByteRun(std::span<const uint8_t>, int, FrameBufferWriter);

}  // namespace palomire
