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

  void Restart(Nanoseconds now, uint32_t period_clocks);
  // Starts at `now` on channel 0's divisor, and restarts from `now` whenever
  // the channel was given a new one since: edges count from the divisor's
  // load. True when it (re)started. The real-time timer thread and the
  // single-threaded host's halt timer follow the PIT through this one rule.
  bool FollowDivisor(Nanoseconds now, const Pit& pit);
  // The number of edges due at `now`, each to be raised once; consumes them.
  uint64_t TakeDue(Nanoseconds now);
  Nanoseconds NextEdge() const { return EdgeTime(index_ + 1); }

 private:
  Nanoseconds EdgeTime(uint64_t k) const;

  Nanoseconds start_{0};
  uint64_t index_ = 0;  // edges already raised
  uint32_t period_clocks_ = 65536;
  bool following_ = false;
  uint32_t generation_ = 0;  // of the divisor followed
};

}  // namespace palomire
