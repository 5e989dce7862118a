#include "player/flic_file.h"

#include "player/fatal_error.h"
#include "player/flic_rules.h"
#include "player/program.h"

namespace palomire {

namespace {

// While the open waits for a pipe's writer, the host's stop ends the wait.
void CheckBreakOf(void* machine) {
  static_cast<Machine*>(machine)->CheckBreak();
}

}  // namespace

void OpenFlic(Program& program, const std::string& name) {
  Machine& machine = program.machine;
  PlayerState& player = program.player;
  player.ChunkBuffer = {machine.dos.GetMem(kChunkBufferBytes), kChunkBufferBytes};
  player.file = machine.dos.Open(name, FarProc{&CheckBreakOf, &machine});
  if (player.file < 0) FatalError(program, "File not found");
  machine.dos.Read(player.file, player.FLIHead.bytes.data(), FLIHeadRecord::kBytes);
  if (!IsFlicMagic(player.FLIHead.magic())) FatalError(program, "FLIHead magic");
  program.events->HeaderRead(player.FLIHead.frame_count());
}

}  // namespace palomire
