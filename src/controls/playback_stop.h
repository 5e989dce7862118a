#pragma once

#include <cstdint>

namespace palomire {

// A place where the program can be held without its noticing: right after a
// presentation (the picture is the one presented and `TickCount` has just
// been reset), or right after a whole frame (nothing waited since its last
// presentation). Playback is deterministic, so a run of the program from
// the start passes the same stops in the same order.
struct PlaybackStop {
  bool frame_end = false;
  uint64_t presentation = 0;  // presentations so far, this one included; 0: none yet
  uint64_t frames_done = 0;   // whole frames played so far, this one included at a frame end
  int pass = 0, frame = 0;    // from 1
  int chunk = 0;              // from 1, the last presented in the frame; 0: none yet
  uint16_t type = 0;          // that chunk's type
  uint64_t ticks = 0;         // timer ticks since the program started its timer
};

// Turns the player's events into stops, counting from the start of a run.
class StopCounter {
 public:
  PlaybackStop Presented(int pass, int frame, int chunk, uint16_t type, uint64_t ticks);
  PlaybackStop FrameEnded(int pass, int frame, uint64_t ticks);

 private:
  // The stop at this point of the counts, not yet a frame end.
  PlaybackStop At(int pass, int frame, uint64_t ticks) const;

  uint64_t presentations_ = 0;
  uint64_t frames_done_ = 0;
  int last_chunk_ = 0;  // of the frame under way
  uint16_t last_type_ = 0;
};

}  // namespace palomire
