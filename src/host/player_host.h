#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "machine/machine_observer.h"

namespace palomire {

class Screen;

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
  explicit PlayerHost(bool keyboard_controls = false) : keyboard_controls_(keyboard_controls) {}

  // Runs the whole program; returns its exit status.
  int Run(const std::vector<std::string>& args);

  void VideoModeSet(uint8_t mode) override;

 private:
  void WakeScreen();

  bool keyboard_controls_;
  std::atomic<bool> graphics_wanted_{false};
  std::mutex screen_mutex_;  // `awake_` against the screen's end
  Screen* awake_ = nullptr;  // the screen the program's thread may wake
};

}  // namespace palomire
