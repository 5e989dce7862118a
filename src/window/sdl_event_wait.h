#pragma once

#include <SDL.h>

namespace palomire {

// Waiting for a window's next event so that a caught signal ends the wait at
// once: SDL's own wait goes back to sleep after a signal. On X11 the wait is
// a poll on the display's connection, which a signal interrupts; with other
// video drivers it is SDL's wait, at most `kLongestSdlWaitMs`, so a signal
// is seen that soon.
class SdlEventWait {
 public:
  static constexpr int kLongestSdlWaitMs = 16;

  explicit SdlEventWait(SDL_Window* window);

  // The next event, waiting up to `timeout_ms` (-1: no limit) for one; false
  // when none came (a timeout or a signal).
  bool Next(SDL_Event* event, int timeout_ms);

 private:
  int fd_ = -1;  // the X display's connection, or -1
};

}  // namespace palomire
