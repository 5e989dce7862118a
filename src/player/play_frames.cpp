#include "player/play_frames.h"

#include "player/chunk_dispatch.h"
#include "player/fatal_error.h"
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
    if (type != kFrameTypeFrame && type != kFrameTypePrefix) FatalError(program, "Framehead magic");
    const uint16_t chunks = player.Framehead.chunk_count();
    for (uint32_t j = 1; j <= chunks; ++j) {
      player.chunk = int(j);
      DoChunk(program);
    }
    // Some encoders count a chunk's pad byte only in the frame size: the next
    // frame then starts after the frame's end, not where its chunks ended.
    // A frame size that reaches past the end of the file says nothing of the
    // kind; the next frame is then read where the chunks ended.
    const uint64_t frame_end = uint64_t{frame_start} + player.Framehead.frame_size();
    const uint32_t position = dos.Tell(player.file);
    if (position < frame_end && frame_end <= dos.Size(player.file)) {
      SkipChunk(program, frame_end - position);  // read and ignored like a skipped chunk
    }
    program.events->FrameDone(player.pass, player.frame);
    if (program.machine.bios.KeyWaiting()) break;
  }
  program.events->PlayFramesReturned(player.pass);
}

}  // namespace palomire
