#include "player/flic_file.h"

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

}  // namespace palomire
