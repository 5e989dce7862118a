#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "controls/playback_controls.h"
#include "window/control_bar.h"

namespace palomire {

// Paints the control bar of `layout` on `surface` for `state`; with
// `hover_frame` (not 0) the frame number above the seek bar at the pointer,
// with a non-empty `info` the info line above the bar. False, with SDL's
// error, when the surface cannot be painted.
bool DrawBar(SDL_Surface* surface, const BarLayout& layout, const PlaybackState& state,
             int pointer_x, uint32_t hover_frame, const std::string& info);

}  // namespace palomire
