#pragma once

#include <cstdint>
#include <span>

#include "decode/chunk_reader.h"
#include "decode/frame_writer.h"
#include "display/frame_buffers.h"

namespace palomire {

namespace byte_run {

// Applies one packet at x, which it moves on; false when the data ran out
// (a packet cut off by the end of the buffer ends the chunk; it is not applied).
template <typename Line>
bool ApplyPacket(ChunkReader& data, Line& line, size_t& x) {
  const int8_t count = data.S8();
  if (count > 0) {
    const uint8_t value = data.U8();
    if (data.exhausted()) return false;
    line.Fill(x, size_t(count), value);
    x += size_t(count);
  } else {
    const std::span<const uint8_t> pixels = data.Take(size_t(-count));
    if (data.exhausted()) return false;
    line.Copy(x, pixels);
    x += pixels.size();
  }
  return true;
}

}  // namespace byte_run

// Decodes BYTE_RUN data: one run-length line for each of `height` picture
// lines. A line ends after its packet count packets; in a picture of its own
// size, once its packets have covered the row, whatever the packet count says
// (encoders of such files leave it unset, as decoders that count pixels never
// read it).
template <PictureWriter Writer>
DataEnd DecodeByteRun(std::span<const uint8_t> chunk_buffer, int height, Writer out) {
  ChunkReader data(chunk_buffer);
  const bool to_width = out.LinesToWidth();
  const size_t width = size_t(out.Width());
  for (int y = 0; y < height; ++y) {
    auto line = out.Line(uint64_t(y));
    const uint8_t packets = data.U8();
    size_t x = 0;
    if (to_width) {
      while (x < width) {
        if (!byte_run::ApplyPacket(data, line, x)) return data.End();
        out.Packet();
      }
    } else {
      for (int i = 0; i < packets; ++i) {
        if (!byte_run::ApplyPacket(data, line, x)) return data.End();
        out.Packet();
      }
    }
    if (data.exhausted()) return data.End();  // the line's packet count was past the end
    out.LineDone();
  }
  return data.End();
}

// Playback's instance, compiled once in the decode library.
extern template DataEnd DecodeByteRun(std::span<const uint8_t>, int, FrameBufferWriter);

}  // namespace palomire
