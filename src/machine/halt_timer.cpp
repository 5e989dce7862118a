#include "machine/halt_timer.h"

#include <algorithm>
#include <cmath>

#include "machine/machine.h"

namespace palomire {

namespace {

// Says until when the program is halted, for the length of one sleep.
class HaltedFor {
 public:
  HaltedFor(std::atomic<int64_t>& halted_until, std::chrono::nanoseconds until)
      : halted_until_(halted_until) {
    halted_until_.store(until.count());
  }
  ~HaltedFor() { halted_until_.store(std::chrono::nanoseconds::min().count()); }
  HaltedFor(const HaltedFor&) = delete;
  HaltedFor& operator=(const HaltedFor&) = delete;

 private:
  std::atomic<int64_t>& halted_until_;
};

}  // namespace

HaltTimer::HaltTimer(Machine& machine, Clock& clock) : machine_(machine), clock_(clock) {
  schedule_.FollowDivisor(clock_.Now(), machine_.pit);
  machine_.SetTickSource(this);
}

HaltTimer::~HaltTimer() {
  machine_.SetTickSource(nullptr);
}

uint64_t HaltTimer::TakeDue(Nanoseconds now) {
  if (schedule_.FollowDivisor(now, machine_.pit)) {
    pending_ = 0;  // the old divisor's edges are gone
    sleep_end_ = Nanoseconds::min();
  }
  if (paused_) return 0;
  pending_ += schedule_.TakeDue(now, sleep_end_);
  sleep_end_ = Nanoseconds::min();
  return pending_;
}

uint64_t HaltTimer::Raise(uint64_t due) {
  const uint64_t raised = machine_.RaiseIrq0s(due);
  std::lock_guard lock(mutex_);
  pending_ -= std::min(pending_, raised);
  return raised;
}

void HaltTimer::AwaitTicks(uint64_t wanted, uint32_t wakeups_seen) {
  uint64_t raised = 0;
  for (;;) {
    uint64_t due = 0;
    {
      std::lock_guard lock(mutex_);
      due = TakeDue(clock_.Now());
    }
    // Edges due past the wait's end are raised at the next halt: they count
    // towards the next wait, so presentations stay on the schedule's grid
    // however late the host wakes.
    if (due > 0) raised += Raise(std::min(due, wanted - raised));
    if (raised >= wanted || machine_.BreakRequested() || machine_.Wakeups() != wakeups_seen) {
      return;
    }
    Nanoseconds wake_at = kNever;
    {
      std::lock_guard lock(mutex_);
      if (pending_ > 0 && !paused_) continue;  // held back for an observer: the rest now
      if (!paused_) {
        // The edge the wait ends on, or an earlier one an observer wants to see.
        uint64_t edges = wanted - raised;
        const uint64_t count = machine_.Irq0Count();
        const uint64_t horizon = machine_.Observer().Irq0Horizon();
        if (horizon > count) edges = std::min(edges, horizon - count);
        wake_at = schedule_.EdgeAfter(edges);
        sleep_end_ = wake_at;
      }
    }
    sleep_wakeups_.store(wakeups_seen);
    // Running again once the sleep is over, however it ends: a host's clock
    // may throw through it (a run given up for a replay).
    const HaltedFor halted(halted_until_, wake_at);
    clock_.SleepUntil(wake_at, wakeups_seen);
  }
}

// A sleep whose wake-up came is as good as over: the program runs next.
HaltTimer::Nanoseconds HaltTimer::HaltedUntil() const {
  const Nanoseconds until(halted_until_.load());
  if (until != Nanoseconds::min() && machine_.Wakeups() != sleep_wakeups_.load()) {
    return Nanoseconds::min();
  }
  return until;
}

void HaltTimer::RaiseDue() {
  uint64_t due = 0;
  {
    std::lock_guard lock(mutex_);
    due = TakeDue(clock_.Now());
  }
  if (due > 0) Raise(due);
}

void HaltTimer::StartFromNow() {
  std::lock_guard lock(mutex_);
  const Nanoseconds now = clock_.Now();
  schedule_.FollowDivisor(now, machine_.pit);
  schedule_.Restart(now, machine_.pit.PeriodClocks());
  pending_ = 0;
  sleep_end_ = Nanoseconds::min();
  if (paused_) paused_at_ = now;
}

void HaltTimer::SetPaused(bool paused) {
  {
    std::lock_guard lock(mutex_);
    if (paused == paused_) return;
    const Nanoseconds now = clock_.Now();
    if (paused) {
      TakeDue(now);  // what came due before the pause is raised after it
      paused_at_ = now;
    } else {
      schedule_.Shift(now - paused_at_);
    }
    paused_ = paused;
  }
  machine_.Wake();
}

bool HaltTimer::Paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

void HaltTimer::SetSpeed(double speed) {
  const double units = std::round(speed * TickSchedule::kSpeedOne);
  const uint32_t speed_units = uint32_t(std::clamp(units, 1.0, 1e6));
  {
    std::lock_guard lock(mutex_);
    const Nanoseconds now = clock_.Now();
    if (!paused_) TakeDue(now);
    schedule_.SetSpeed(paused_ ? paused_at_ : now, speed_units);
    sleep_end_ = Nanoseconds::min();
  }
  machine_.Wake();
}

}  // namespace palomire
