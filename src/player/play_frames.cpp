#include "player/play_frames.h"

#include "player/chunk_dispatch.h"
#include "player/fatal_error.h"
#include "player/flic_rules.h"
#include "player/program.h"

namespace palomire {

void PlayFrames(Program& program) {
  PlayerState& player = program.player;
  Dos& dos = program.machine.dos;
  ++player.pass;
  const uint16_t frames = player.FLIHead.frame_count();
  for (uint32_t i = 1; i <= frames; ++i) {
    player.frame = int(i);
    const uint32_t frame_start = dos.Tell(player.file);
    dos.Read(player.file, player.Framehead.bytes.data(), FrameheadRecord::kBytes);
    const uint16_t type = player.Framehead.frame_type();
    if (!IsFrameType(type)) FatalError(program, "Framehead magic");
    player.frame_end =
        SoundFrameEnd(frame_start, player.Framehead.frame_size(), dos.Size(player.file));
    const uint16_t chunks = player.Framehead.chunk_count();
    for (uint32_t j = 1; j <= chunks; ++j) {
      player.chunk = int(j);
      DoChunk(program);
    }
    // A padded frame: what its chunks left of it is read and ignored like a skipped chunk.
    const uint64_t rest = PaddedFrameRest(frame_start, player.Framehead.frame_size(),
                                          dos.Tell(player.file), dos.Size(player.file));
    if (rest > 0) SkipChunk(program, rest);
    program.events->FrameDone(player.pass, player.frame);
    if (program.machine.bios.KeyWaiting()) break;
  }
  program.events->PlayFramesReturned(player.pass);
}

}  // namespace palomire
