#pragma once

#include <string>

#include "controls/playback_controls.h"

namespace palomire {

// "frame n/N".
std::string FrameLabel(const PlaybackState& state);

// The info line: file, frame n/N, pass, chunk k and its type, speed, tick
// time, and whether playback is paused, e.g.
// "demo.fli  frame 12/100  pass 1  chunk 1 DELTA_FLI  x1  t 840 ms  paused".
std::string InfoLine(const PlaybackState& state);

}  // namespace palomire
