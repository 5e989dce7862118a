#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace palomire {

class PlaybackControls;

// What the user asks of playback with a key of `palomire --controls`, or
// with the window's bar.
enum class ControlAction {
  kNone,  // a key that does nothing
  kTogglePause,
  kFrameForward,
  kFrameBack,
  kChunkForward,
  kChunkBack,
  kSeekForward,
  kSeekBack,
  kRestart,
  kFaster,
  kSlower,
  kNormalSpeed,
  kToggleInfo,  // the host's own
  kQuit,        // the host's own: playback ends with status 0
};

// Keys that are no characters.
enum class NamedKey { kNone, kLeft, kRight, kHome, kBackspace, kEscape };

// The keyboard of the controls: Space or p pauses and resumes; . and , step
// a frame on and back, > and < (Shift with them) a chunk; Left and Right
// seek 5 s; Home restarts; [ and ] halve and double the speed, Backspace
// resets it; i shows or hides the info line; q or Esc quits.
ControlAction ActionOfKey(char typed, NamedKey named = NamedKey::kNone);

// One key from what a terminal sent: its action, and how many of `bytes` it
// took (at least 1 when `bytes` is not empty). Arrows and Home come as
// escape sequences; a lone ESC is the Esc key, ESC with a character Alt
// with that key.
ControlAction TerminalKey(std::string_view bytes, size_t& used);

// Carries out a verb on the controls; false for an action left to the host
// (kToggleInfo, kQuit) or kNone.
bool ApplyAction(ControlAction action, PlaybackControls& controls);

}  // namespace palomire
