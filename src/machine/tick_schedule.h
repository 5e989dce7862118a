#pragma once

#include <chrono>
#include <cstdint>

namespace palomire {

class Pit;

// Where the PIT's IRQ 0 edges fall on a host clock: edge k at start + k
// periods, computed from the start (no drift from rounding). Edges that were
// missed are caught up; after a stall longer than `kStallLimit` (a suspended
// machine, a debugger) the schedule restarts from now instead.
class TickSchedule {
 public:
  using Nanoseconds = std::chrono::nanoseconds;
  static constexpr Nanoseconds kStallLimit = std::chrono::milliseconds(250);
  // Speeds count in 1/1024ths: 1024 is the PIT's own rate.
  static constexpr uint32_t kSpeedOne = 1024;

  void Restart(Nanoseconds now, uint32_t period_clocks);
  // Starts at `now` on channel 0's divisor, and restarts from `now` whenever
  // the channel was given a new one since: edges count from the divisor's
  // load. True when it (re)started. Every tick source follows the PIT
  // through this one rule.
  bool FollowDivisor(Nanoseconds now, const Pit& pit);
  // The number of edges due at `now`, each to be raised once; consumes them.
  // Edges up to `on_time_until` (the end of a sleep the host asked for) are
  // due however late the host looks; a clock that moved on more than
  // kStallLimit past that and past the next edge stalled.
  uint64_t TakeDue(Nanoseconds now, Nanoseconds on_time_until = Nanoseconds::min());
  Nanoseconds NextEdge() const { return EdgeTime(index_ + 1); }
  // The `k`-th edge from now on (k = 1 is the next).
  Nanoseconds EdgeAfter(uint64_t k) const { return EdgeTime(index_ + k); }

  // Edges come `speed` / kSpeedOne times as often from `now` on; the next
  // one a whole (new) period after `now`.
  void SetSpeed(Nanoseconds now, uint32_t speed);
  // The schedule moves later by `by` (a pause that did not count).
  void Shift(Nanoseconds by) { start_ += by; }

 private:
  Nanoseconds EdgeTime(uint64_t k) const;
  uint64_t EdgesBy(Nanoseconds t) const;

  Nanoseconds start_{0};
  uint64_t index_ = 0;  // edges already raised
  uint32_t period_clocks_ = 65536;
  uint32_t speed_ = kSpeedOne;
  bool following_ = false;
  uint32_t generation_ = 0;  // of the divisor followed
};

}  // namespace palomire
