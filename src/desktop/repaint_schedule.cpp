/*
 * Picks when a screen's loop looks again: a base time from the playback state, which a deadline or
 * a busy host can only move earlier.
 */
#include "desktop/repaint_schedule.h"

#include <algorithm>

#include "desktop/next_look.h"
#include "desktop/screen.h"

namespace palomire {

namespace {

constexpr auto kBusyLook = std::chrono::milliseconds(1);

}  // namespace

RepaintSchedule::Clock::time_point RepaintSchedule::Look(ScreenHost& host, const Machine& machine,
                                                         bool held, bool waiting,
                                                         Clock::time_point deadline) const {
  const Clock::time_point now = Clock::now();
  Clock::time_point look = waiting ? next_
                           : held  ? Clock::time_point::max()
                                   : std::max(next_, NextLook(machine, now + period_));
  // The deadline still respects the period: due in 4 ms with next_ 10 ms away, it gives a look in
  // 10 ms.
  if (deadline != Clock::time_point::max()) look = std::min(look, std::max(deadline, next_));
  if (!held && host.Busy()) look = std::min(look, now + kBusyLook);
  return look;
}

}  // namespace palomire
