#include "player/flic_file.h"

#include <algorithm>

#include "player/fatal_error.h"
#include "player/program.h"

namespace palomire {

void OpenFlic(Program& program, const std::string& name) {
  Machine& machine = program.machine;
  PlayerState& player = program.player;
  player.ChunkBuffer = {machine.dos.GetMem(kChunkBufferBytes), kChunkBufferBytes};
  player.file = machine.dos.Open(name);
  if (player.file < 0) FatalError(program, "File not found");
  machine.dos.Read(player.file, player.FLIHead.bytes.data(), FLIHeadRecord::kBytes);
  const uint16_t magic = player.FLIHead.magic();
  if (magic != kFliMagic && magic != kFlcMagic) FatalError(program, "FLIHead magic");
}

uint32_t FirstFramePosition(const Program& program) {
  const FLIHeadRecord& head = program.player.FLIHead;
  // The original FLI tools leave the field 0: their frames follow the header.
  if (head.magic() == kFliMagic && head.first_frame() == 0) return FLIHeadRecord::kBytes;
  return head.first_frame();
}

void PassOver(Program& program, uint64_t count) {
  const std::span<uint8_t> buffer = program.player.ChunkBuffer;
  while (count > 0) {
    const uint32_t piece = uint32_t(std::min<uint64_t>(count, buffer.size()));
    const uint32_t got = program.machine.dos.Read(program.player.file, buffer.data(), piece);
    if (got < piece) return;  // the file has ended: later reads find nothing anyway
    count -= piece;
  }
}

}  // namespace palomire
