#pragma once

#include <string>

#include "controls/control_keys.h"
#include "controls/playback_controls.h"

namespace palomire {

// "frame n/N".
std::string FrameLabel(const PlaybackState& state);

// The file's name, and its place in a list of several: "b.flc 2/3".
std::string FileLabel(const PlaybackState& state);

// The info line: file, frame n/N, pass, chunk k and its type, speed, tick
// time, and whether playback is paused, e.g.
// "demo.fli  frame 12/100  pass 1  chunk 1 DELTA_FLI  x1  t 840 ms  paused".
std::string InfoLine(const PlaybackState& state);

// The short message shown over the picture for a moment after a control
// key, from the state it led to: "Paused", "Playing", "Frame 12/90" (steps
// and seeks, with the chunk for a chunk step), "Restart", "Speed x2",
// "File 2/3 b.flc". Empty for a key that answers otherwise (the info line,
// quitting).
std::string KeyMessageText(ControlAction action, const PlaybackState& state);

}  // namespace palomire
