#pragma once

namespace palomire {

// Where the picture is shown while the program is in a graphics mode: a
// window or a terminal. The host's main thread drives it; it shows the VGA
// like a monitor, without ever making the program wait.
class Screen {
 public:
  virtual ~Screen() = default;
  // One turn of the host loop: takes input, repaints when the picture changed
  // and a repaint is due, and waits at most until the next one is.
  virtual void Step() = 0;
  // Before the process stops (Ctrl+Z): give back what was taken.
  virtual void Leave() {}
  // After it was continued: take it again and redraw everything.
  virtual void Enter() {}
};

}  // namespace palomire
