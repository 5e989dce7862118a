#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "terminal/terminal_cells.h"

namespace palomire {

enum class ColourDepth {
  kTrueColour,  // 24-bit SGR colours
  k256,         // the xterm 256-colour palette: 6x6x6 cube and grey ramp
};

// The xterm 256-colour index nearest to an 0xRRGGBB colour (16 to 255).
int Xterm256Index(uint32_t rgb);

// Turns cells into the escapes that draw them, remembering what the terminal
// already shows so that only cells that changed are sent again. Each cell is
// a space (one colour), a full or upper or lower half block, whichever needs
// the fewest colour changes from the cell before it.
class CellPainter {
 public:
  explicit CellPainter(ColourDepth depth) : depth_(depth) {}

  // Forgets what the terminal shows (it was cleared or resized), so the next
  // paint sends every cell.
  void Invalidate();
  // Forgets what row `row` of the picture (from 0) shows: something else was
  // written over it, and the next paint sends it again.
  void ForgetRow(int row);
  // Appends to `out` what brings the cells at `where` (rows x cols, row by
  // row) onto the terminal.
  void Paint(const std::vector<Cell>& cells, CellRect where, std::string& out);

 private:
  uint32_t Shown(uint32_t rgb) const;

  ColourDepth depth_;
  CellRect shown_rect_;
  std::vector<Cell> shown_;  // colours as the terminal shows them (256-colour indices so)
};

}  // namespace palomire
