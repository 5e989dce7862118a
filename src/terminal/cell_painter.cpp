/*
 * Draws a grid of two-colour cells as terminal escapes, sending only the difference from the
 * previous paint. Colours are first turned into the form the terminal will show, then compared
 * with the remembered cells, and the cursor and current colours are tracked to keep the output
 * short. The memory is right only if the output reaches the terminal and other writing there is
 * reported through Invalidate or ForgetRow.
 */
#include "terminal/cell_painter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace palomire {

namespace {

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
// Lies outside both 0xRRGGBB colours and palette indices, so it never equals a wanted colour and
// forces a send.
constexpr uint32_t kUnknown = 0xFFFFFFFF;  // no colour set yet on the terminal
constexpr const char* kUpperHalf = "\u2580";
constexpr const char* kLowerHalf = "\u2584";
constexpr const char* kFullBlock = "\u2588";

int NearestCubeLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
  }
  return best;
}

int Distance(int r, int g, int b, int r2, int g2, int b2) {
  return (r - r2) * (r - r2) + (g - g2) * (g - g2) + (b - b2) * (b - b2);
}

// One SGR sequence that sets whichever of the two colours differ.
void AppendColours(std::string& out, ColourDepth depth, uint32_t fg, bool set_fg, uint32_t bg,
                   bool set_bg) {
  char buffer[48];
  out += "\x1b[";
  auto colour = [&](uint32_t value, int base) {
    if (depth == ColourDepth::k256) {
      std::snprintf(buffer, sizeof buffer, "%d;5;%u", base, value);
    } else {
      std::snprintf(buffer, sizeof buffer, "%d;2;%u;%u;%u", base, value >> 16, (value >> 8) & 0xFF,
                    value & 0xFF);
    }
    out += buffer;
  };
  if (set_fg) colour(fg, 38);
  if (set_fg && set_bg) out += ';';
  if (set_bg) colour(bg, 48);
  out += 'm';
}

}  // namespace

// Takes the nearest cube colour and the nearest grey and keeps the closer, with ties going to the
// cube. For 0x808080 the cube offers 135 three times, at distance 3 * 49 = 147; grey step (128 -
// 3) / 10 = 12 is exactly 128, so the result is 244.
int Xterm256Index(uint32_t rgb) {
  const int r = int(rgb >> 16), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
  const int cr = NearestCubeLevel(r), cg = NearestCubeLevel(g), cb = NearestCubeLevel(b);
  const int cube = Distance(r, g, b, kCubeLevels[cr], kCubeLevels[cg], kCubeLevels[cb]);
  // Grey ramp 232..255: 8, 18, ..., 238.
  const int grey_step = std::clamp((r + g + b) / 3 - 3, 0, 239) / 10;
  const int grey = 8 + 10 * std::min(grey_step, 23);
  if (Distance(r, g, b, grey, grey, grey) < cube) return 232 + std::min(grey_step, 23);
  return 16 + 36 * cr + 6 * cg + cb;
}

void CellPainter::Invalidate() {
  shown_.clear();
  shown_rect_ = {};
}

void CellPainter::ForgetRow(int row) {
  // After Invalidate the remembered rectangle is empty, so every row is out of range and nothing
  // is touched.
  if (row < 0 || row >= shown_rect_.rows ||
      shown_.size() != size_t(shown_rect_.rows) * shown_rect_.cols) {
    return;
  }
  std::fill_n(shown_.begin() + ptrdiff_t(row) * shown_rect_.cols, shown_rect_.cols,
              Cell{kUnknown, kUnknown});
}

uint32_t CellPainter::Shown(uint32_t rgb) const {
  return depth_ == ColourDepth::k256 ? uint32_t(Xterm256Index(rgb)) : rgb;
}

void CellPainter::Paint(const std::vector<Cell>& cells, CellRect where, std::string& out) {
  // A moved or resized picture shares no cell positions with the old one, so all cells are sent.
  const bool all = !(where == shown_rect_) || shown_.size() != cells.size();
  if (all) {
    shown_.assign(cells.size(), Cell{kUnknown, kUnknown});
    shown_rect_ = where;
  }
  uint32_t fg = kUnknown, bg = kUnknown;  // the terminal's colours are unknown at the start
  int cursor_row = -1, cursor_col = -1;
  char buffer[32];
  for (int r = 0; r < where.rows; ++r) {
    for (int c = 0; c < where.cols; ++c) {
      const size_t i = size_t(r) * where.cols + c;
      const Cell want{Shown(cells[i].top), Shown(cells[i].bottom)};
      // Compared after conversion: two RGB colours that share a palette index cause no output in
      // 256-colour mode.
      if (want == shown_[i]) continue;
      shown_[i] = want;
      const int row = where.row + r, col = where.col + c;
      if (row != cursor_row) {
        // Terminal positions count from 1, ours from 0.
        std::snprintf(buffer, sizeof buffer, "\x1b[%d;%dH", row + 1, col + 1);
        out += buffer;
      } else if (col != cursor_col) {
        // Skips unchanged cells: after drawing column 3 the cursor is at 4, so reaching column 7
        // takes a move of 3.
        std::snprintf(buffer, sizeof buffer, "\x1b[%dC", col - cursor_col);
        out += buffer;
      }
      cursor_row = row;
      cursor_col = col + 1;
      if (want.top == want.bottom) {
        // A one-colour cell can be all background or all foreground, so either current colour may
        // serve without an escape. Otherwise only the background is set, and the foreground stays
        // available to later cells.
        if (bg == want.top) {
          out += ' ';
        } else if (fg == want.top) {
          out += kFullBlock;
        } else {
          AppendColours(out, depth_, 0, false, want.top, true);
          bg = want.top;
          out += ' ';
        }
      } else if (fg == want.bottom && bg == want.top) {
        // The current colours fit the other way round, so the lower block draws the cell without
        // changing them.
        out += kLowerHalf;
      } else {
        const bool set_fg = fg != want.top, set_bg = bg != want.bottom;
        if (set_fg || set_bg) AppendColours(out, depth_, want.top, set_fg, want.bottom, set_bg);
        fg = want.top;
        bg = want.bottom;
        out += kUpperHalf;
      }
    }
  }
}

}  // namespace palomire
