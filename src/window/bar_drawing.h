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

// The window pixels per font pixel of a key's message over a picture drawn
// at `picture`: larger than the bar's, to be read at a glance.
int MessageScale(PictureRect picture);

// Paints a key's message (`text`) near the top left of the picture drawn
// at `picture`, in the bar's font and colours; false, with SDL's error,
// when the surface cannot be painted.
bool DrawMessage(SDL_Surface* surface, PictureRect picture, const std::string& text);

}  // namespace palomire
