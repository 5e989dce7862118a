#include "window/sdl_event_wait.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>

namespace palomire {

SdlEventWait::SdlEventWait(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    fd_ = ConnectionNumber(info.info.x11.display);
  }
#else
  (void)window;
#endif
}

bool SdlEventWait::Next(SDL_Event* event, int timeout_ms) {
  // Pumping reads everything the connection holds, so the poll below
  // sleeps only when nothing is queued anywhere.
  if (SDL_PollEvent(event) != 0) return true;
  if (timeout_ms == 0) return false;
  if (fd_ < 0) {
    const int wait = timeout_ms < 0 ? kLongestSdlWaitMs : std::min(timeout_ms, kLongestSdlWaitMs);
    return SDL_WaitEventTimeout(event, wait) != 0;
  }
  pollfd connection{fd_, POLLIN, 0};
  if (poll(&connection, 1, timeout_ms) <= 0) return false;  // timeout, or a signal
  return SDL_PollEvent(event) != 0;
}

}  // namespace palomire
