#pragma once

#include <cstdint>
#include <string>

#include "controls/control_keys.h"
#include "controls/playback_controls.h"
#include "machine/keyboard.h"

namespace palomire {

class Machine;

// What a screen shows and whom it tells what the user did: the host's side
// of playback. Called on the host's thread.
class ScreenHost {
 public:
  virtual ~ScreenHost() = default;
  // The machine whose picture is shown; valid until the next call.
  virtual Machine& Shown() = 0;
  // A keystroke for the program's keyboard buffer.
  virtual void ProgramKey(Keystroke key) = 0;
  // Ends playback at once (closing the window).
  virtual void Quit(int status) = 0;
  // `palomire --controls`: the keyboard is the host's, not the program's.
  virtual bool KeyboardControls() const = 0;
  // The controls (the window's bar and the keys that are the host's).
  virtual void Control(ControlAction action) = 0;
  virtual void SeekInPass(uint32_t frame) = 0;
  virtual PlaybackState State() = 0;
  // Nothing will change on the screen until the user does something.
  virtual bool Held() = 0;
  // A step or a seek is under way: it ends in a hold within milliseconds.
  virtual bool Busy() = 0;
};

// Where the picture is shown while the program is in a graphics mode: a
// window or a terminal. The host's main thread drives it; it shows the VGA
// like a monitor, without ever making the program wait.
class Screen {
 public:
  virtual ~Screen() = default;
  // One turn of the host loop: takes input, repaints when the picture changed
  // and a repaint is due, and waits at most until the next one is (without
  // end while playback is held and nothing is left to paint).
  virtual void Step() = 0;
  // Any thread: a Step that waits returns soon (the program reached a hold).
  virtual void Wake() {}
  // Before the process stops (Ctrl+Z): give back what was taken.
  virtual void Leave() {}
  // After it was continued: take it again and redraw everything.
  virtual void Enter() {}
  // Another file plays: the window's title names it.
  virtual void Retitle(const std::string& /*title*/) {}
};

}  // namespace palomire
