#include "host/web/page_clock.h"

namespace palomire {

PageClock::Nanoseconds PageClock::Now(Nanoseconds real) const {
  if (paused_ || replaying_) return base_;
  return base_ + Nanoseconds(int64_t(double((real - anchor_).count()) * rate_));
}

void PageClock::Anchor(Nanoseconds real) {
  base_ = Now(real);
  anchor_ = real;
}

void PageClock::Restart(Nanoseconds real, bool replay) {
  base_ = Nanoseconds(0);
  anchor_ = real;
  paused_ = false;
  replaying_ = replay;
}

void PageClock::AdvanceTo(Nanoseconds when) {
  if (replaying_ && when > base_) base_ = when;
}

void PageClock::Hold(Nanoseconds real) {
  Anchor(real);
  replaying_ = false;
  paused_ = true;
}

void PageClock::SetPaused(Nanoseconds real, bool paused) {
  Anchor(real);
  paused_ = paused;
}

void PageClock::SetRate(Nanoseconds real, double rate) {
  Anchor(real);
  rate_ = rate;
}

void PageClock::StartReplay(Nanoseconds real) {
  Anchor(real);
  replaying_ = true;
}

}  // namespace palomire
