#include "machine/tick_schedule.h"

#include "machine/pit.h"

namespace palomire {

void TickSchedule::Restart(Nanoseconds now, uint32_t period_clocks) {
  start_ = now;
  index_ = 0;
  period_clocks_ = period_clocks;
}

bool TickSchedule::FollowDivisor(Nanoseconds now, const Pit& pit) {
  const uint32_t generation = pit.Generation();
  if (following_ && generation == generation_) return false;
  following_ = true;
  generation_ = generation;
  Restart(now, pit.PeriodClocks());
  return true;
}

TickSchedule::Nanoseconds TickSchedule::EdgeTime(uint64_t k) const {
  const unsigned __int128 clocks = static_cast<unsigned __int128>(k) * period_clocks_;
  return start_ + Nanoseconds(int64_t(clocks * 1'000'000'000u / Pit::kInputClockHz));
}

uint64_t TickSchedule::TakeDue(Nanoseconds now) {
  if (now < NextEdge()) return 0;
  if (now - NextEdge() > kStallLimit) {
    Restart(now, period_clocks_);
    return 1;
  }
  uint64_t due = 0;
  while (EdgeTime(index_ + 1) <= now) {
    ++index_;
    ++due;
  }
  return due;
}

}  // namespace palomire
