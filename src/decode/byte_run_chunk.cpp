#include "decode/byte_run_chunk.h"

#include "decode/chunk_reader.h"
#include "decode/frame_writer.h"

namespace palomire {

DataEnd DecodeByteRunData(std::span<const uint8_t> chunk_buffer, int height, FrameBuffers frames) {
  ChunkReader data(chunk_buffer);
  for (int y = 0; y < height; ++y) {
    LineWriter line = PictureLine(frames, uint64_t(y));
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
    }
    if (data.exhausted()) return data.End();  // the line's packet count was past the end
  }
  return data.End();
}

}  // namespace palomire
