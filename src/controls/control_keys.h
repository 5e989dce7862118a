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
  kToggleInfo,    // the host's own
  kNextFile,      // the host's own: the next file of the list; after the last, the end
  kPreviousFile,  // the host's own
  kQuit,          // the host's own: playback ends with status 0
};

// Keys that are no characters.
enum class NamedKey {
  kNone,
  kLeft,
  kRight,
  kHome,
  kBackspace,
  kEscape,
  kEnter,
  kPageUp,
  kPageDown
};

// The keyboard of the controls: Space or p pauses and resumes; . and , step
// a frame on and back, > and < (Shift with them) a chunk; Left and Right
// seek 5 s; Home restarts; [ and ] halve and double the speed, Backspace
// resets it; Enter or Page Down goes to the next file, Page Up to the one
// before; i shows or hides the info line; q or Esc quits.
ControlAction ActionOfKey(char typed, NamedKey named = NamedKey::kNone);

// One key from what a terminal sent: its action, and how many of `bytes` it
// took. Arrows, Home and the page keys come as escape sequences; ESC with a
// character is Alt with that key. An ESC at the end of `bytes`, or a
// sequence cut short there, may be the start of a key whose rest has not
// come yet: while `more_may_come`, it takes nothing (`used` 0) and waits
// for it; otherwise a lone ESC is the Esc key and a sequence cut short is
// dropped.
ControlAction TerminalKey(std::string_view bytes, size_t& used, bool more_may_come = false);

// Carries out a verb on the controls; false for an action left to the host
// (kToggleInfo, kQuit) or kNone.
bool ApplyAction(ControlAction action, PlaybackControls& controls);

}  // namespace palomire
