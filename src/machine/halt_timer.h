#pragma once

#include <chrono>
#include <cstdint>

#include "machine/tick_schedule.h"

namespace palomire {

class Machine;

// The PIT's oscillator for a host with one thread (a web page): nothing runs
// between the program's halts, so each halt raises IRQ 0 itself for the next
// edge that is due on the host's clock, and lets the host sleep (yield) until
// one is. Edges that came due while the program ran are raised one per halt,
// so the program counts every one; after a stall (a hidden tab) the schedule
// resyncs as the timer thread's does.
class HaltTimer {
 public:
  using Nanoseconds = std::chrono::nanoseconds;

  // The host's monotonic clock and its way of waiting.
  class Clock {
   public:
    virtual ~Clock() = default;
    virtual Nanoseconds Now() = 0;
    // May return early; the timer looks at the clock again.
    virtual void SleepUntil(Nanoseconds when) = 0;
  };

  // Becomes the machine's halt wait until destroyed.
  HaltTimer(Machine& machine, Clock& clock);
  ~HaltTimer();
  HaltTimer(const HaltTimer&) = delete;
  HaltTimer& operator=(const HaltTimer&) = delete;

 private:
  static void WaitFor(void* timer);
  void RaiseNextEdge();

  Machine& machine_;
  Clock& clock_;
  TickSchedule schedule_;
  uint64_t pending_ = 0;  // edges due, not yet raised
};

}  // namespace palomire
