#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine_observer.h"

namespace palomire {

// The player in an SDL2 window on the real-time clock: the program runs on
// its own thread, this one pumps events and shows the VGA at 4:3.
class WindowHost : public MachineObserver {
 public:
  // Runs the whole program; returns its exit status.
  int Run(const std::vector<std::string>& args);

  void VideoModeSet(uint8_t mode) override;

 private:
  std::atomic<bool> graphics_wanted_{false};
};

}  // namespace palomire
