#pragma once

#include <chrono>

namespace palomire {

class Machine;
class ScreenHost;

// When a screen (the window, the terminal) repaints and when its loop looks
// again: a picture waiting is painted at the next repaint due, at most one
// every `period`; with none, the loop sleeps until the program can present
// again (NextLook), while playback is held until the user does something,
// and at most until `deadline` (a message or a bar to take away). A step or
// a seek under way ends in a hold within milliseconds: the loop looks often
// then, so that its picture is painted as soon as it stands.
class RepaintSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RepaintSchedule(Clock::duration period) : period_(period) {}

  Clock::duration period() const { return period_; }
  // The next repaint may come at once.
  void Reset(Clock::time_point now) { next_ = now; }
  // When to look next. `held` is asked of the host before `waiting` is
  // known: once playback is held, nothing changes after it.
  Clock::time_point Look(ScreenHost& host, const Machine& machine, bool held, bool waiting,
                         Clock::time_point deadline = Clock::time_point::max()) const;
  // Whether a repaint may come now.
  bool Due(Clock::time_point now) const { return now >= next_; }
  // A repaint came at `now`: the next no sooner than a period on.
  void Painted(Clock::time_point now) { next_ = now + period_; }

 private:
  Clock::duration period_;
  Clock::time_point next_{};
};

}  // namespace palomire
