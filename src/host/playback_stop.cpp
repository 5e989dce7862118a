#include "host/playback_stop.h"

namespace palomire {

PlaybackStop StopCounter::Presented(int pass, int frame, int chunk, uint16_t type, uint64_t ticks) {
  last_chunk_ = chunk;
  last_type_ = type;
  PlaybackStop stop;
  stop.presentation = ++presentations_;
  stop.frames_done = frames_done_;
  stop.pass = pass;
  stop.frame = frame;
  stop.chunk = chunk;
  stop.type = type;
  stop.ticks = ticks;
  return stop;
}

PlaybackStop StopCounter::FrameEnded(int pass, int frame, uint64_t ticks) {
  PlaybackStop stop;
  stop.frame_end = true;
  stop.presentation = presentations_;
  stop.frames_done = ++frames_done_;
  stop.pass = pass;
  stop.frame = frame;
  stop.chunk = last_chunk_;
  stop.type = last_type_;
  stop.ticks = ticks;
  last_chunk_ = 0;
  last_type_ = 0;
  return stop;
}

}  // namespace palomire
