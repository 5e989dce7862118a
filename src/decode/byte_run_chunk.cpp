#include "decode/byte_run_chunk.h"

#include <cassert>

#include "decode/chunk_data.h"
#include "decode/chunk_reader.h"
#include "decode/frame_writer.h"

namespace palomire {

void DecodeByteRunData(std::span<const uint8_t> chunk_buffer, int height, FrameBuffers frames) {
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
        if (data.exhausted()) return;
        line.Fill(x, size_t(count), value);
        x += size_t(count);
      } else {
        const std::span<const uint8_t> pixels = data.Take(size_t(-count));
        if (data.exhausted()) return;
        line.Copy(x, pixels);
        x += pixels.size();
      }
    }
    if (data.exhausted()) return;  // the line's packet count was past the end
  }
}

void DecodeByteRun(Program& program, uint32_t data_length) {
  const std::span<const uint8_t> data = ReadChunkData(program, data_length);
  DecodeByteRunData(data, program.player.FLIHead.height(), program.display.frames);
}

void ClearFrames(Program& program) {
  ClearFrameBuffers(program.display.frames);
}

void LoadRawFrame(Program& program) {
  const FrameBuffers frames = program.display.frames;
  Dos& dos = program.machine.dos;
  assert(frames.FrameBuffer1 != nullptr);
  dos.Read(program.player.file, frames.FrameBuffer1, kFrameBufferBytes);
  if (program.player.FLIHead.height() == 2 * kRowsPerFrameBuffer) {
    // The 400-line set-up allocates both buffers.
    assert(frames.FrameBuffer2 != nullptr);
    dos.Read(program.player.file, frames.FrameBuffer2, kFrameBufferBytes);
  }
}

}  // namespace palomire
