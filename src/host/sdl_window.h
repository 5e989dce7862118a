#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/screen.h"
#include "host/sdl_event_wait.h"
#include "host/window_geometry.h"
#include "machine/vga.h"

namespace palomire {

class Machine;

// The VGA in an SDL2 window: 4:3, nearest-neighbour scaling, letterboxed
// when resized; painted on the window surface by the CPU (no GL context,
// which would cost tens of megabytes), only where the picture changed, at
// most once per display refresh. Keys go to the keyboard buffer, except
// Alt+Enter and F11, which toggle full screen; closing the window stops the
// program.
class WindowScreen : public Screen {
 public:
  // Opens the window, painted black, through the first of SDL's video
  // `drivers` (a comma-separated list; empty: SDL's own choice) that opens;
  // nullptr with SDL's reason when there is no display to open it on.
  static std::unique_ptr<WindowScreen> Open(Machine& machine, const std::string& title,
                                            const std::string& drivers, std::string* error);
  ~WindowScreen() override;
  WindowScreen(const WindowScreen&) = delete;
  WindowScreen& operator=(const WindowScreen&) = delete;

  void Step() override;

 private:
  explicit WindowScreen(Machine& machine);
  void HandleEvent(const SDL_Event& event);
  void ToggleFullscreen();
  // The SDL calls of the playback whose failure is reported.
  enum class SdlCall : unsigned {
    kGetWindowSurface,
    kFillRect,
    kLockSurface,
    kUpdateWindowSurface,
    kSetWindowFullscreen,
  };
  void Repaint();
  bool ChangedRows(int& first, int& last) const;
  // One line on stderr with SDL's error, the first time `call` fails.
  void Report(SdlCall call);

  Machine& machine_;
  SDL_Window* window_ = nullptr;
  SdlEventWait events_{nullptr};
  std::unique_ptr<ScanoutImage> image_;
  std::unique_ptr<ScanoutImage> shown_;  // what the window shows now
  bool whole_ = true;                    // next repaint covers the whole window
  uint64_t shown_changes_ = ~uint64_t{0};
  std::chrono::steady_clock::duration refresh_period_;
  std::chrono::steady_clock::time_point next_refresh_;
  std::vector<int> x_map_;  // window column in the picture -> scanout column
  unsigned reported_ = 0;   // bit per SdlCall whose failure was reported
};

}  // namespace palomire
