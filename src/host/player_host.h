#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine_observer.h"

namespace palomire {

// The player for people, on the real-time clock: the program runs on its own
// thread, the timer on another, and this one shows the picture in a window
// or the terminal from the first graphics mode on, and turns signals into
// quitting (status 128 + signal), suspending and resuming. The program's
// text lines are printed when everything is given back.
class PlayerHost : public MachineObserver {
 public:
  // Runs the whole program; returns its exit status.
  int Run(const std::vector<std::string>& args);

  void VideoModeSet(uint8_t mode) override;
  // Whether the program got as far as playing: it set a graphics mode.
  bool played() const { return played_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> graphics_wanted_{false};
  std::atomic<bool> played_{false};
};

}  // namespace palomire
