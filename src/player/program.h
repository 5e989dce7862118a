#pragma once

#include <cstdint>
#include <span>

#include "decode/palette_state.h"
#include "display/display_state.h"
#include "flic/flic_records.h"
#include "machine/machine.h"
#include "player/chunk_buffer.h"
#include "player/player_events.h"
#include "player/program_options.h"
#include "timer/timer_state.h"

namespace palomire {

// The player's own records. Those the program's description names keep its
// names (FLIHead, Framehead, ChunkBuffer, Speed; ChunkHead in DoChunk), so
// the code reads as that description does; what it leaves unnamed (the file
// handle, where playback stands, the records' fields) is named as the rest of
// the code is.
struct PlayerState {
  int file = -1;
  FLIHeadRecord FLIHead;
  FrameheadRecord Framehead;
  std::span<uint8_t> ChunkBuffer;
  int32_t Speed = 0;
  int pass = 0;  // where playback stands, for the events
  int frame = 0;
  int chunk = 0;
  // Where the frame being played ends by its frame size, when that lies
  // within the file; 0 otherwise. Read only for a picture of its own size.
  uint64_t frame_end = 0;
};

// One run of the program: its records, on one machine.
struct Program {
  explicit Program(Machine& m, PlayerEvents* e = nullptr, ProgramOptions o = {})
      : machine(m), options(o), events(e ? e : &no_events) {
    timer.machine = &m;
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Machine& machine;
  ProgramOptions options;
  PlayerState player;
  DisplayState display;
  PaletteState palette;
  TimerState timer;
  PlayerEvents no_events;
  PlayerEvents* events;
};

}  // namespace palomire
