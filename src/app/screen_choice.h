#pragma once

#include <memory>
#include <string>

#include "desktop/screen.h"

namespace palomire {

class ScreenHost;

// Opens where the picture goes: a window when a display is named (DISPLAY,
// WAYLAND_DISPLAY, or SDL's own SDL_VIDEODRIVER) and it opens; otherwise the
// terminal on standard output. With neither, nullptr and a one-line message
// in `error` that there is nowhere to show the picture.
std::unique_ptr<Screen> OpenScreen(ScreenHost& host, const std::string& title, std::string* error);

}  // namespace palomire
