#include "decode/chunk_data.h"

#include <cassert>

namespace palomire {

std::span<const uint8_t> ReadChunkData(Program& program, uint32_t data_length) {
  const std::span<uint8_t> buffer = program.player.ChunkBuffer;
  // The dispatch hands over only chunks whose data fit.
  assert(data_length <= buffer.size());
  program.machine.dos.Read(program.player.file, buffer.data(), data_length);
  return buffer;
}

}  // namespace palomire
