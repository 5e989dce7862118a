#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "machine/tick_schedule.h"
#include "machine/tick_source.h"

namespace palomire {

class Machine;

// The PIT's oscillator on a host's clock, run by the program's own halts:
// every host's one rule for real time (the desktop's monotonic clock, a web
// page's performance.now()). While the program is halted waiting for ticks
// nothing it can observe happens but the ticks, so a halt sleeps once, until
// the edge its wait ends on, and raises every edge due on waking, in order,
// as one run. Edges that came due while the program ran are raised at its
// next halt, or when it resets its count. After a stall (a suspended
// machine, a hidden tab) the schedule starts again from now.
//
// The host's controls, from the host's thread: a pause stops the clock (no
// edge is raised, a halted program stays halted and the sleep has no
// deadline), and on resuming the schedule goes on as if the paused time had
// not existed; a speed scales real time per tick from now on. Both wake the
// machine, so a sleeping halt looks again at once.
class HaltTimer : public TickSource {
 public:
  using Nanoseconds = std::chrono::nanoseconds;
  static constexpr Nanoseconds kNever = Nanoseconds::max();

  // The host's monotonic clock and its way of waiting.
  class Clock {
   public:
    virtual ~Clock() = default;
    virtual Nanoseconds Now() = 0;
    // Returns at `when` (kNever: no deadline) or earlier, and must return
    // early once the machine's wake-up count is no longer `wakeups_seen`:
    // the timer looks at the clock again.
    virtual void SleepUntil(Nanoseconds when, uint32_t wakeups_seen) = 0;
  };

  // Becomes the machine's tick source until destroyed.
  HaltTimer(Machine& machine, Clock& clock);
  ~HaltTimer() override;
  HaltTimer(const HaltTimer&) = delete;
  HaltTimer& operator=(const HaltTimer&) = delete;

  // Host thread (or any): pausing twice or resuming twice is harmless.
  void SetPaused(bool paused);
  bool Paused() const;
  // Real time per tick divided by `speed` (0.25 to 4 for the controls;
  // anything above 0): tick counts are untouched, only their pace changes.
  void SetSpeed(double speed);
  // Until when the program sleeps in a halt on the host's clock: kNever
  // while paused (or waiting for a wake-up only), Nanoseconds::min() while
  // it runs. A host may sleep its own loop until then.
  Nanoseconds HaltedUntil() const override;

  // TickSource (program thread)
  void AwaitTicks(uint64_t wanted, uint32_t wakeups_seen) override;
  void RaiseDue() override;
  void StartFromNow() override;

 private:
  // Edges due now, under `mutex_`: none while paused.
  uint64_t TakeDue(Nanoseconds now);
  // Raises up to `due` edges; what the machine holds back (an observer's
  // horizon) stays pending. Returns how many were raised.
  uint64_t Raise(uint64_t due);

  Machine& machine_;
  Clock& clock_;
  mutable std::mutex mutex_;  // all below but halted_until_
  TickSchedule schedule_;
  uint64_t pending_ = 0;                        // edges due, not yet raised
  Nanoseconds sleep_end_ = Nanoseconds::min();  // the end of the sleep asked for
  bool paused_ = false;
  Nanoseconds paused_at_{0};
  std::atomic<int64_t> halted_until_{Nanoseconds::min().count()};
  std::atomic<uint32_t> sleep_wakeups_{0};  // the wake-up count the sleep waits to change
};

}  // namespace palomire
