#pragma once

#include <chrono>
#include <cstdint>

namespace palomire {

// Where a machine on real time gets its IRQ 0 edges: from the halts of the
// program itself, on the program's thread. While the program is halted
// waiting for ticks nothing it can observe happens but the ticks, so the
// source sleeps until the edge it waits for and then raises every edge due,
// in order; a wake-up of the machine (a key, a quit, a pause) ends the sleep
// at once.
class TickSource {
 public:
  virtual ~TickSource() = default;
  // A halt found no interrupt or wake-up pending. The program will halt
  // again until `wanted` more edges have come: raise those due (no more than
  // `wanted`: the rest count towards the next wait), sleep until the rest
  // are, and return once `wanted` were raised, or early when the machine's
  // wake-up count is no longer `wakeups_seen` or a break is asked.
  virtual void AwaitTicks(uint64_t wanted, uint32_t wakeups_seen) = 0;
  // Raise the edges due by now (the processor takes pending interrupts),
  // without sleeping.
  virtual void RaiseDue() = 0;
  // The machine enters real time now: the schedule starts from this moment.
  virtual void StartFromNow() = 0;
  // Any thread: when the halted program wakes next on the source's clock;
  // Nanoseconds::max() when only a wake-up ends its sleep (paused),
  // Nanoseconds::min() while it runs.
  virtual std::chrono::nanoseconds HaltedUntil() const = 0;
};

}  // namespace palomire
