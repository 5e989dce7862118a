#pragma once

#include <chrono>
#include <string>

#include "controls/control_keys.h"
#include "controls/playback_controls.h"

namespace palomire {

// The word a screen shows over the picture for a moment after a control
// key ("Paused", "Frame 12/90", ...): which key, and until when. Its text is
// made from the state at every repaint, so a step's frame is the one it
// lands on. Nothing is shown before the first key, nor once the moment is
// over: every pixel is the program's then.
class KeyMessage {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kShownFor = std::chrono::seconds(1);

  // A control key was pressed at `now`; `info` whether the info line is
  // shown after it (for the info key's own message).
  void Show(ControlAction action, Clock::time_point now, bool info);
  // Whether a message stands at `now`.
  bool Shown(Clock::time_point now) const {
    return now < until_ && action_ != ControlAction::kNone;
  }
  // When the message standing goes; time_point::max() when none stands.
  Clock::time_point Until(Clock::time_point now) const {
    return Shown(now) ? until_ : Clock::time_point::max();
  }
  // Its text for `state`; empty when none stands at `now`.
  std::string Text(const PlaybackState& state, Clock::time_point now) const;

 private:
  ControlAction action_ = ControlAction::kNone;
  bool info_ = false;
  Clock::time_point until_{};
};

}  // namespace palomire
