/*
 * Counts the presentations and whole frames of one run and stamps each player event with the
 * totals so far.
 */
#include "controls/playback_stop.h"

namespace palomire {

PlaybackStop StopCounter::Presented(int pass, int frame, int chunk, uint16_t type, uint64_t ticks) {
  ++presentations_;
  last_chunk_ = chunk;
  last_type_ = type;
  return At(pass, frame, ticks);
}

PlaybackStop StopCounter::FrameEnded(int pass, int frame, uint64_t ticks) {
  ++frames_done_;
  PlaybackStop stop = At(pass, frame, ticks);
  stop.frame_end = true;
  // Cleared only after the stop is built, so a frame end still names its frame's last chunk.
  last_chunk_ = 0;
  last_type_ = 0;
  return stop;
}

PlaybackStop StopCounter::At(int pass, int frame, uint64_t ticks) const {
  PlaybackStop stop;
  stop.presentation = presentations_;
  stop.frames_done = frames_done_;
  stop.pass = pass;
  stop.frame = frame;
  stop.chunk = last_chunk_;
  stop.type = last_type_;
  stop.ticks = ticks;
  return stop;
}

}  // namespace palomire
