#pragma once

#include <chrono>
#include <cstdint>

#include "machine/halt_timer.h"

namespace palomire {

class Machine;

// Real time for the desktop's hosts (window, terminal, recorder --realtime):
// the machine's tick source on the monotonic clock. No thread of its own:
// the program's halts raise the edges (HaltTimer), and a halt sleeps on the
// machine's wake-up word until the edge its wait ends on, so a wait of any
// length is one sleep, and a key or a quit (Machine::Wake) ends it at once.
class RealtimeTimer {
 public:
  using Nanoseconds = std::chrono::nanoseconds;

  explicit RealtimeTimer(Machine& machine);
  ~RealtimeTimer();  // the machine has no tick source afterwards
  RealtimeTimer(const RealtimeTimer&) = delete;
  RealtimeTimer& operator=(const RealtimeTimer&) = delete;

  // The monotonic clock the schedule runs on (CLOCK_MONOTONIC).
  static Nanoseconds Now();
  // The desktop's one way to sleep on that clock: until `when` (kNever: no
  // deadline) or until `machine`'s wake-up count is no longer
  // `wakeups_seen`, within a microsecond of the deadline.
  static void SleepUntil(Machine& machine, Nanoseconds when, uint32_t wakeups_seen);

  // That clock and that sleep for a halt timer on `machine`.
  class MonotonicClock : public HaltTimer::Clock {
   public:
    explicit MonotonicClock(Machine& machine) : machine_(machine) {}
    Nanoseconds Now() override { return RealtimeTimer::Now(); }
    void SleepUntil(Nanoseconds when, uint32_t wakeups_seen) override {
      RealtimeTimer::SleepUntil(machine_, when, wakeups_seen);
    }

   private:
    Machine& machine_;
  };

 private:
  Machine& machine_;
  MonotonicClock clock_;
  HaltTimer timer_;
};

}  // namespace palomire
