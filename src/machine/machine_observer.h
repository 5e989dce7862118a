#pragma once

#include <cstdint>
#include <string_view>

namespace palomire {

// What a host wants to hear from the machine. Calls come from the program
// thread, except `Irq0Raised`, which comes from whichever thread raises IRQ 0.
class MachineObserver {
 public:
  virtual ~MachineObserver() = default;
  // A BIOS mode number, or a video extension's (Bios::kOwnSizeMode).
  virtual void VideoModeSet(uint16_t /*mode*/) {}
  virtual void DacLoaded() {}
  // The program asked the BIOS whether a key is waiting; a single-threaded
  // host may take its turn here when the program has not halted for a while.
  virtual void KeyboardPolled() {}
  // IRQ 0 was raised; `count` is Irq0Count after it. A run of interrupts
  // delivered together reports once, with the count after its last.
  virtual void Irq0Raised(uint64_t /*count*/) {}
  // The Irq0Count at which this observer wants to hear of an interrupt even
  // inside a run delivered together (a key to press, a limit to stop at):
  // runs end there. At or below the present count: one at a time.
  virtual uint64_t Irq0Horizon() const { return UINT64_MAX; }
  // Channel 0 of the PIT was given a new divisor.
  virtual void PitProgrammed(uint32_t /*period_clocks*/) {}
};

}  // namespace palomire
