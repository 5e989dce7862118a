/*
 * Keeps the last control key's action with its deadline and words the message afresh at each call.
 */
#include "desktop/key_message.h"

#include "controls/playback_text.h"

namespace palomire {

void KeyMessage::Show(ControlAction action, Clock::time_point now, bool info) {
  // Returns with the fields untouched, so a message already standing runs out its own time.
  if (action == ControlAction::kQuit || action == ControlAction::kNone) return;
  action_ = action;
  info_ = info;
  until_ = now + kShownFor;
}

std::string KeyMessage::Text(const PlaybackState& state, Clock::time_point now) const {
  if (!Shown(now)) return "";
  if (action_ == ControlAction::kToggleInfo) return info_ ? "Info on" : "Info off";
  return KeyMessageText(action_, state);
}

}  // namespace palomire
