#include "machine/tick_schedule.h"

#include <algorithm>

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

void TickSchedule::SetSpeed(Nanoseconds now, uint32_t speed) {
  speed_ = std::max<uint32_t>(speed, 1);
  Restart(now, period_clocks_);
}

TickSchedule::Nanoseconds TickSchedule::EdgeTime(uint64_t k) const {
  const unsigned __int128 clocks = static_cast<unsigned __int128>(k) * period_clocks_;
  const unsigned __int128 ns =
      clocks * 1'000'000'000u * kSpeedOne / (uint64_t{Pit::kInputClockHz} * speed_);
  return start_ + Nanoseconds(int64_t(std::min<unsigned __int128>(ns, INT64_MAX / 2)));
}

// The number of edges at or before `t`: edge k falls at
// floor(k * a / b) ns after the start, which is at most d exactly when
// k * a < (d + 1) * b.
uint64_t TickSchedule::EdgesBy(Nanoseconds t) const {
  if (t < start_) return 0;
  const unsigned __int128 a =
      static_cast<unsigned __int128>(period_clocks_) * 1'000'000'000u * kSpeedOne;
  const unsigned __int128 b = static_cast<unsigned __int128>(Pit::kInputClockHz) * speed_;
  const unsigned __int128 d = static_cast<unsigned __int128>((t - start_).count());
  return uint64_t(((d + 1) * b - 1) / a);
}

uint64_t TickSchedule::TakeDue(Nanoseconds now, Nanoseconds on_time_until) {
  uint64_t due = 0;
  if (on_time_until > NextEdge()) {
    // A sleep meant to end here: its edges count whatever happened since.
    const uint64_t by = EdgesBy(std::min(now, on_time_until));
    if (by > index_) {
      due = by - index_;
      index_ = by;
    }
  }
  if (now < NextEdge()) return due;
  if (now - std::max(NextEdge(), on_time_until) > kStallLimit) {
    Restart(now, period_clocks_);
    return std::max<uint64_t>(due, 1);
  }
  const uint64_t by = EdgesBy(now);
  if (by > index_) {
    due += by - index_;
    index_ = by;
  }
  return due;
}

}  // namespace palomire
