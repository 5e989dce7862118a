#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/key_message.h"
#include "desktop/repaint_schedule.h"
#include "desktop/scanout_diff.h"
#include "desktop/screen.h"
#include "machine/vga.h"
#include "window/control_bar.h"
#include "window/sdl_event_wait.h"
#include "window/window_geometry.h"

namespace palomire {

class Machine;

// The VGA in an SDL2 window: 4:3 for the VGA's modes, the picture's own
// aspect in whole multiples for a mode of its own size, nearest-neighbour
// scaling, letterboxed when resized; painted on the window surface by the CPU (no GL context,
// which would cost tens of megabytes), only where the picture changed, at
// most once per display refresh. Keys go to the keyboard buffer, except
// Alt+Enter and F11, which toggle full screen, and, with the keyboard
// controls, every key; closing the window stops the program. The mouse is
// the host's: a click on the picture pauses and resumes, and moving it shows
// the control bar over the bottom of the picture until it has been still
// for 2 s. A control key's answer ("Paused", "Frame 12/90") stands over the
// top left of the picture for a second. Until the mouse moves or a control
// key is pressed, every pixel is the program's.
class WindowScreen : public Screen {
 public:
  // Opens the window, painted black, through the first of SDL's video
  // `drivers` (a comma-separated list; empty: SDL's own choice) that opens;
  // nullptr with SDL's reason when there is no display to open it on.
  static std::unique_ptr<WindowScreen> Open(ScreenHost& host, const std::string& title,
                                            const std::string& drivers, std::string* error);
  ~WindowScreen() override;
  WindowScreen(const WindowScreen&) = delete;
  WindowScreen& operator=(const WindowScreen&) = delete;

  void Step() override;
  void Wake() override;
  void Retitle(const std::string& title) override;

 private:
  explicit WindowScreen(ScreenHost& host);
  void HandleEvent(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  void HandleMotion(int x, int y);
  void HandleClick(const SDL_MouseButtonEvent& button);
  BarLayout Bar() const;
  // The bar is to be shown: moved, clicked on, or pinned with the info line.
  bool BarShown() const;
  // A control: carried out, and answered over the picture.
  void Act(ControlAction action);
  // The bar or the key's message is to be drawn, or taken away, or says
  // something else than the window shows.
  bool OverlayDue(std::chrono::steady_clock::time_point now);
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
  // One line on stderr with SDL's error, the first time `call` fails.
  void Report(SdlCall call);

  ScreenHost& host_;
  Machine* machine_ = nullptr;  // the one shown, from the host at every turn
  SDL_Window* window_ = nullptr;
  uint32_t wake_event_ = 0;
  SdlEventWait events_{nullptr};
  ScanoutDiff diff_;
  bool whole_ = true;                                        // next repaint covers the whole window
  RepaintSchedule schedule_{std::chrono::milliseconds(16)};  // at the display's refresh
  std::vector<int> x_map_;  // window column in the picture -> scanout column
  WindowShape shape_;      // of the picture last scanned out
  unsigned reported_ = 0;   // bit per SdlCall whose failure was reported
  // The mouse and the bar.
  bool pointer_known_ = false;
  int pointer_x_ = 0, pointer_y_ = 0;
  std::chrono::steady_clock::time_point bar_until_{};  // shown while the mouse moved lately
  bool info_ = false;                                  // the info line pinned, with the bar
  bool bar_on_screen_ = false;                         // what the last repaint drew
  uint32_t hover_frame_ = 0;                           // the seek bar's frame under the pointer
  PlaybackState bar_state_;                            // what the bar showed
  bool bar_dirty_ = false;
  // A control key's answer.
  KeyMessage message_;
  std::string message_shown_;  // what the last repaint drew; empty for none
};

}  // namespace palomire
