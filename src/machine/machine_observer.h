#pragma once

#include <cstdint>
#include <string_view>

namespace palomire {

// What a host wants to hear from the machine. Calls come from the program
// thread, except `Irq0Raised`, which comes from whichever thread raises IRQ 0.
class MachineObserver {
 public:
  virtual ~MachineObserver() = default;
  virtual void VideoModeSet(uint8_t /*mode*/) {}
  virtual void DacLoaded() {}
  // The program asked the BIOS whether a key is waiting; a single-threaded
  // host may take its turn here when the program has not halted for a while.
  virtual void KeyboardPolled() {}
  virtual void Irq0Raised(uint64_t /*count*/) {}
  // Channel 0 of the PIT was given a new divisor.
  virtual void PitProgrammed(uint32_t /*period_clocks*/) {}
};

}  // namespace palomire
