#include "player/chunk_handlers.h"

#include <cassert>
#include <span>

#include "decode/chunk_decoders.h"
#include "player/program.h"

namespace palomire {

namespace {

// Reads the chunk's `data_length` bytes into ChunkBuffer from its first byte,
// with one read, and returns the whole of ChunkBuffer: the bytes past the data
// (a short read's missing part included) still hold earlier chunks' data and
// decode like any others.
std::span<const uint8_t> ReadChunkData(Program& program, uint32_t data_length) {
  const std::span<uint8_t> buffer = program.player.ChunkBuffer;
  // The dispatch hands over only chunks whose data fit.
  assert(data_length <= buffer.size());
  program.machine.dos.Read(program.player.file, buffer.data(), data_length);
  return buffer;
}

}  // namespace

void DecodeChunk(Program& program, ChunkDecoder decoder, uint32_t data_length) {
  const std::span<const uint8_t> data = ReadChunkData(program, data_length);
  RunDecoder(decoder, data, program.player.FLIHead.height(),
             FrameBufferWriter{program.display.frames},
             PaletteTableWriter{program.palette.PaletteTable});
  // The whole DAC, in one call, whatever the chunk changed.
  if (DecodesPalette(decoder)) {
    program.machine.bios.LoadDacBlock(0, 256, program.palette.PaletteTable.data());
  }
}

void ClearFrames(Program& program) {
  ClearFrameBuffers(program.display.frames);
}

void LoadRawFrame(Program& program) {
  const FrameBuffers frames = program.display.frames;
  Dos& dos = program.machine.dos;
  assert(frames.FrameBuffer1 != nullptr);
  dos.Read(program.player.file, frames.FrameBuffer1, uint32_t(frames.bytes()));
  if (!frames.own_size && program.player.FLIHead.height() == 2 * kRowsPerFrameBuffer) {
    // The 400-line set-up allocates both buffers.
    assert(frames.FrameBuffer2 != nullptr);
    dos.Read(program.player.file, frames.FrameBuffer2, uint32_t(frames.bytes()));
  }
}

}  // namespace palomire
