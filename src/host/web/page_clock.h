#pragma once

#include <chrono>

namespace palomire {

// The time the program's timer follows on the page, made from the page's own
// clock: it stands still while playback is paused, runs faster or slower by
// a rate, and in a replay runs on virtual time, where a wait for the next
// tick ends at once with the clock set to that tick (as the recorder's), so
// the program gets to a chosen presentation as fast as it can decode.
class PageClock {
 public:
  using Nanoseconds = std::chrono::nanoseconds;

  // The clock at page time `real`.
  Nanoseconds Now(Nanoseconds real) const;
  // Starts again at 0, running, on virtual time when `replay`, else from `real`.
  void Restart(Nanoseconds real, bool replay);
  // In a replay: the wait until `when` is over at once.
  void AdvanceTo(Nanoseconds when);
  bool Replaying() const { return replaying_; }
  // Ends a replay where it is, paused: real time goes on from there at Resume.
  void Hold(Nanoseconds real);
  void SetPaused(Nanoseconds real, bool paused);
  bool Paused() const { return paused_; }
  // Rate 1 is the page's clock; 2 runs twice as fast.
  void SetRate(Nanoseconds real, double rate);
  // Goes on to virtual time from where the clock stands.
  void StartReplay(Nanoseconds real);

 private:
  void Anchor(Nanoseconds real);

  Nanoseconds base_{0};    // the clock at `anchor_`
  Nanoseconds anchor_{0};  // page time of the last change
  double rate_ = 1.0;
  bool paused_ = false;
  bool replaying_ = false;
};

}  // namespace palomire
