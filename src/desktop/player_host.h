#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "machine/machine_observer.h"
#include "player/program_options.h"

namespace palomire {

class Screen;
class ScreenHost;

// Opens where the picture goes for `host`, titled `title`; nullptr and a
// one-line message in `error` when there is nowhere to show it.
using ScreenOpener = std::function<std::unique_ptr<Screen>(
    ScreenHost& host, const std::string& title, std::string* error)>;

// The player for people, on the real-time clock: the program runs on its own
// thread under the controls (pause, step, seek, speed), and this one shows
// the picture in a window or the terminal from the first graphics mode on,
// takes what the user does, and turns signals into quitting (status 128 +
// signal), suspending and resuming. The program's text lines are printed
// when everything is given back.
class PlayerHost : public MachineObserver {
 public:
  // `keyboard_controls`: the keyboard is the controls' (palomire --controls),
  // not the program's.
  // `open_screen`: where the picture goes, asked at the first graphics mode.
  // `options`: what the program runs with beside its FILE [SPEED].
  PlayerHost(ScreenOpener open_screen, bool keyboard_controls = false, ProgramOptions options = {})
      : open_screen_(std::move(open_screen)),
        keyboard_controls_(keyboard_controls),
        options_(options) {}

  // Runs the whole program, once for each file of a list (`runs`: the
  // program's arguments for each); returns the exit status of the last run.
  // The picture stays where it is shown from one file to the next.
  int Run(const std::vector<std::vector<std::string>>& runs);

  void VideoModeSet(uint16_t mode) override;
  // Whether the program got as far as playing: it set a graphics mode.
  bool played() const { return played_.load(std::memory_order_acquire); }

 private:
  void WakeScreen();

  ScreenOpener open_screen_;
  bool keyboard_controls_;
  ProgramOptions options_;
  std::atomic<bool> graphics_wanted_{false};
  std::atomic<bool> played_{false};
  std::mutex screen_mutex_;  // `awake_` against the screen's end
  Screen* awake_ = nullptr;  // the screen the program's thread may wake
};

}  // namespace palomire
