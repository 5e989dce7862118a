/*
 * Maps keys to ControlActions and carries out those that concern playback. Terminal bytes are
 * first reduced by TerminalKey to a character or a NamedKey and then looked up by ActionOfKey, so
 * the bindings stand in one place. Nothing is remembered between calls: the caller drops the
 * `used` bytes and offers the rest again.
 */
#include "controls/control_keys.h"

#include "controls/playback_controls.h"

namespace palomire {

// A named key wins: `typed` counts only when `named` is kNone. Letters match in lower case alone,
// so 'P' does nothing.
ControlAction ActionOfKey(char typed, NamedKey named) {
  switch (named) {
    case NamedKey::kLeft:
      return ControlAction::kSeekBack;
    case NamedKey::kRight:
      return ControlAction::kSeekForward;
    case NamedKey::kHome:
      return ControlAction::kRestart;
    case NamedKey::kBackspace:
      return ControlAction::kNormalSpeed;
    case NamedKey::kEscape:
      return ControlAction::kQuit;
    case NamedKey::kEnter:
    case NamedKey::kPageDown:
      return ControlAction::kNextFile;
    case NamedKey::kPageUp:
      return ControlAction::kPreviousFile;
    case NamedKey::kNone:
      break;
  }
  switch (typed) {
    case ' ':
    case 'p':
      return ControlAction::kTogglePause;
    case '.':
      return ControlAction::kFrameForward;
    case ',':
      return ControlAction::kFrameBack;
    case '>':
      return ControlAction::kChunkForward;
    case '<':
      return ControlAction::kChunkBack;
    case '[':
      return ControlAction::kSlower;
    case ']':
      return ControlAction::kFaster;
    case 'i':
      return ControlAction::kToggleInfo;
    case 'q':
      return ControlAction::kQuit;
    default:
      return ControlAction::kNone;
  }
}

// Takes one key per call. For ESC [ 5 ~ p the first call uses 4 bytes and gives kPreviousFile, the
// next uses 1 and gives kTogglePause.
ControlAction TerminalKey(std::string_view bytes, size_t& used, bool more_may_come) {
  used = bytes.empty() ? 0 : 1;
  if (bytes.empty()) return ControlAction::kNone;
  const char first = bytes[0];
  if (first == 0x7F || first == 0x08) return ActionOfKey(0, NamedKey::kBackspace);
  if (first == '\r' || first == '\n') return ActionOfKey(0, NamedKey::kEnter);
  if (first != 0x1B) return ActionOfKey(first);
  if (bytes.size() == 1) {
    if (more_may_come) used = 0;
    return more_may_come ? ControlAction::kNone : ActionOfKey(0, NamedKey::kEscape);
  }
  // ESC and a character together: Alt with that key, no control.
  if (bytes[1] != '[' && bytes[1] != 'O') {
    // Both bytes go, or the next call would take the character for a plain key and Alt+q would
    // quit.
    used = 2;
    return ControlAction::kNone;
  }
  // CSI (ESC [) or SS3 (ESC O): parameters, then one final byte.
  size_t i = 2;
  while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7E)) ++i;
  if (i == bytes.size()) {
    used = more_may_come ? 0 : bytes.size();  // cut short: its rest may follow
    return ControlAction::kNone;
  }
  // The whole sequence is used up even when it is unknown, so that its bytes are not read as keys
  // afterwards.
  used = i + 1;
  const std::string_view params = bytes.substr(2, i - 2);
  switch (bytes[i]) {
    // Parameters are ignored for the letters, so ESC [ 1 ; 5 C also seeks forward; before '~' they
    // must match whole.
    case 'C':
      return ActionOfKey(0, NamedKey::kRight);
    case 'D':
      return ActionOfKey(0, NamedKey::kLeft);
    case 'H':
      return ActionOfKey(0, NamedKey::kHome);
    case '~':
      if (params == "1" || params == "7") return ActionOfKey(0, NamedKey::kHome);
      if (params == "5") return ActionOfKey(0, NamedKey::kPageUp);
      if (params == "6") return ActionOfKey(0, NamedKey::kPageDown);
      return ControlAction::kNone;
    default:
      return ControlAction::kNone;
  }
}

// True means the verb was passed to the controls, not that it changed anything.
bool ApplyAction(ControlAction action, PlaybackControls& controls) {
  switch (action) {
    case ControlAction::kTogglePause:
      controls.TogglePause();
      return true;
    case ControlAction::kFrameForward:
      controls.StepFrames(1);
      return true;
    case ControlAction::kFrameBack:
      controls.StepFrames(-1);
      return true;
    case ControlAction::kChunkForward:
      controls.StepChunks(1);
      return true;
    case ControlAction::kChunkBack:
      controls.StepChunks(-1);
      return true;
    case ControlAction::kSeekForward:
      controls.SeekSeconds(PlaybackControls::kSeekSeconds);
      return true;
    case ControlAction::kSeekBack:
      controls.SeekSeconds(-PlaybackControls::kSeekSeconds);
      return true;
    case ControlAction::kRestart:
      controls.Restart();
      return true;
    case ControlAction::kFaster:
      controls.Faster();
      return true;
    case ControlAction::kSlower:
      controls.Slower();
      return true;
    case ControlAction::kNormalSpeed:
      controls.NormalSpeed();
      return true;
    // The file keys come back false too. Each action is listed instead of using a default, so
    // compilers that check switches over enums can point out a new one.
    case ControlAction::kToggleInfo:
    case ControlAction::kNextFile:
    case ControlAction::kPreviousFile:
    case ControlAction::kQuit:
    case ControlAction::kNone:
      return false;
  }
  return false;
}

}  // namespace palomire
