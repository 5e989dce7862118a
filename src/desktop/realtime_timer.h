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
// length is one sleep, and a key, a quit or a pause (Machine::Wake) ends it
// at once.
//
// The clock seam for the host's controls:
//   Pause() / Resume()   host thread: no tick while paused, no CPU, no
//                        timer wake-ups; resumed, the schedule goes on as if
//                        the pause had not been.
//   SetSpeed(x)          host thread: real time per tick divided by x (0.25
//                        to 4), from now on, without a burst.
//   Machine::SetTimeMode program thread, in a host callback at a
//                        presentation: virtual time jumps, real time starts
//                        its schedule at that moment.
//   Machine::Wake        any thread: a halted program wakes at once.
//   HaltedUntil()        when the halted program wakes next on the monotonic
//                        clock (kNever while paused), for the host's own sleep.
class RealtimeTimer {
 public:
  using Nanoseconds = std::chrono::nanoseconds;
  static constexpr Nanoseconds kNever = HaltTimer::kNever;

  explicit RealtimeTimer(Machine& machine);
  ~RealtimeTimer();  // the machine has no tick source afterwards
  RealtimeTimer(const RealtimeTimer&) = delete;
  RealtimeTimer& operator=(const RealtimeTimer&) = delete;

  // Leaves the machine without a tick source; the destructor does it too.
  void Stop();

  void Pause() { timer_.SetPaused(true); }
  void Resume() { timer_.SetPaused(false); }
  bool Paused() const { return timer_.Paused(); }
  void SetSpeed(double speed) { timer_.SetSpeed(speed); }
  Nanoseconds HaltedUntil() const { return timer_.HaltedUntil(); }

  // The monotonic clock the schedule runs on (CLOCK_MONOTONIC).
  static Nanoseconds Now();

 private:
  class MonotonicClock : public HaltTimer::Clock {
   public:
    explicit MonotonicClock(Machine& machine) : machine_(machine) {}
    Nanoseconds Now() override { return RealtimeTimer::Now(); }
    void SleepUntil(Nanoseconds when, uint32_t wakeups_seen) override;

   private:
    Machine& machine_;
  };

  Machine& machine_;
  MonotonicClock clock_;
  HaltTimer timer_;
  bool stopped_ = false;
};

}  // namespace palomire
