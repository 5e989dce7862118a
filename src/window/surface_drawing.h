#pragma once

#include <SDL.h>

#include <vector>

#include "machine/vga.h"
#include "window/window_geometry.h"

namespace palomire {

// Scales scanout rows [first, last) of `image` into the rectangle `target`
// of `surface`, nearest neighbour; `x_map` is the column map, rebuilt for
// target.w. `band` receives the surface rows that were written. Returns
// false, with SDL's error set and nothing written, when the surface cannot
// be written: its lock failed or it has no pixels.
bool DrawScanoutRows(SDL_Surface* surface, const ScanoutImage& image, PictureRect target, int first,
                     int last, std::vector<int>& x_map, SDL_Rect& band);

}  // namespace palomire
