#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desktop/key_message.h"
#include "desktop/repaint_schedule.h"
#include "desktop/scanout_diff.h"
#include "desktop/screen.h"
#include "machine/vga.h"
#include "terminal/cell_painter.h"
#include "terminal/terminal_cells.h"
#include "terminal/terminal_keys.h"

namespace palomire {

class Machine;

// The VGA drawn in the terminal on standard output with half blocks, fitted
// at 4:3 (a mode of the picture's own size at its own aspect), repainted at
// most 30 times a second and only where cells changed.
// While it plays: alternate screen, cursor hidden, no echo, non-canonical
// input; signals stay on, so Ctrl+C and Ctrl+Z act as signals. A keystroke
// is noticed by polling standard input and is never read: once the
// terminal's modes are given back it is still there for whatever runs next.
// While the terminal is taken, a crash gives it back too (CatchDeadlySignals).
// With the keyboard controls the keys are the host's: they are read, "i"
// shows the info line in the row below the picture, and each control key's
// answer ("Paused", "Frame 12/90") stands for a second in that row: the
// info row, or without the info line the row below the picture, or the
// picture's last row when the picture fills the terminal.
class TerminalScreen : public Screen {
 public:
  // Takes the terminal; nullptr with the reason when standard output is not
  // one.
  static std::unique_ptr<TerminalScreen> Open(ScreenHost& host, std::string* error);
  ~TerminalScreen() override;  // gives the terminal back
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void Step() override;
  void Wake() override;
  // Gives the terminal back exactly as it was: modes (at once, so typed-ahead
  // input stays), main screen, cursor.
  void Leave() override;
  // Takes the terminal (again) and redraws the whole picture.
  void Enter() override;

 private:
  TerminalScreen(ScreenHost& host, ColourDepth depth);
  void WatchKeyboard(int timeout_ms);
  void ReadControlKeys();
  // Carries out the control keys read so far.
  void ActOnKeys(std::chrono::steady_clock::time_point now);
  // What the info row is to say now: the key's message, the info line, or
  // nothing.
  std::string WantedLine(std::chrono::steady_clock::time_point now);
  // The row's text is not what it should be.
  bool LineDue(std::chrono::steady_clock::time_point now);
  // Writes the row's text where it goes (`again`: also when unchanged).
  void PaintLine(std::chrono::steady_clock::time_point now, bool again);
  // The row the line goes in, and whether it lies over the picture.
  int LineRow() const;
  bool LineOverPicture() const;
  void Refit();
  void Paint();
  void Flush();

  ScreenHost& host_;
  Machine* machine_ = nullptr;  // the one shown, from the host at every turn
  int wake_fds_[2] = {-1, -1};  // a byte in the pipe wakes the loop
  bool info_ = false;
  std::string line_shown_;  // what the info row says; empty: nothing written there
  TerminalKeys keys_;
  KeyMessage message_;
  int modes_fd_ = -1;        // the terminal whose modes are changed
  bool watch_keys_ = false;  // standard input is that terminal
  bool key_pushed_ = false;  // the waiting keystroke is in the keyboard buffer
  termios saved_{};
  bool entered_ = false;
  int cols_ = 0, rows_ = 0;
  std::pair<int, int> aspect_{4, 3};         // of the picture shown
  std::pair<int, int> fitted_aspect_{4, 3};  // of the picture `where_` was fitted to
  CellRect where_;
  CellPainter painter_;
  std::vector<Cell> cells_;
  ScanoutDiff diff_;
  bool dirty_ = true;  // paint at the next chance, changed or not
  RepaintSchedule schedule_{std::chrono::milliseconds(33)};  // at most ~30 repaints a second
  std::string out_;
};

// The colours the terminal takes: 24-bit when COLORTERM says "truecolor" or
// "24bit", the 256-colour palette otherwise.
ColourDepth TerminalColourDepth(const char* colorterm);

}  // namespace palomire
