// Half-block cells from a scanout, and the bytes that draw them.
#include <gtest/gtest.h>
#include <algorithm>

#include <memory>

#include "terminal/cell_painter.h"
#include "terminal/terminal_cells.h"

namespace palomire {
namespace {

// A 320x200 scanout of one palette index, with DAC colour 1 red and 2 blue.
std::unique_ptr<ScanoutImage> Image(uint8_t fill) {
  auto image = std::make_unique<ScanoutImage>();
  image->width = 320;
  image->height = 200;
  image->graphics = true;
  std::fill(image->pixels.begin(), image->pixels.end(), fill);
  image->dac[3] = 63;          // 1: red
  image->dac[3 * 2 + 2] = 63;  // 2: blue
  image->dac[3 * 3] = 32;      // 3: 32 -> 130
  return image;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(SampleCells, HalfCellsAverageTheirPixelsWithDacValuesWidened) {
  auto image = Image(1);
  // Rows 100..199 blue: with 2 cells high each half cell is 50 rows.
  for (int y = 100; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) image->pixels[y * 320 + x] = 2;
  }
  // Column 0..159 of rows 0..49 in colour 3: the top-left half cell is all of it.
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 160; ++x) image->pixels[y * 320 + x] = 3;
  }
  // One pixel of blue in the top right half cell (160x50 pixels) shifts its average.
  image->pixels[10 * 320 + 200] = 2;
  std::vector<Cell> cells;
  SampleCells(*image, 2, 2, cells);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0].top, 0x820000u);  // 32 widened: 32 << 2 | 32 >> 4 = 130
  EXPECT_EQ(cells[0].bottom, 0xFF0000u);
  EXPECT_EQ(cells[1].top, 0xFF0000u);  // one pixel in 8000 does not move a rounded 255
  EXPECT_EQ(cells[2].top, 0x0000FFu);
  EXPECT_EQ(cells[3].bottom, 0x0000FFu);

  // Shrunk to 1x1, a thin line still colours its half cell: no pixel is dropped.
  auto line = Image(0);
  for (int x = 0; x < 320; ++x) line->pixels[3 * 320 + x] = 1;
  SampleCells(*line, 1, 1, cells);
  EXPECT_EQ(cells[0].top, uint32_t((255 + 50) / 100) << 16);
  EXPECT_EQ(cells[0].bottom, 0u);
}

TEST(CellPainter, SendsOnlyCellsThatChanged) {
  CellPainter painter(ColourDepth::kTrueColour);
  std::vector<Cell> cells(4 * 3, Cell{0xFF0000, 0x0000FF});
  const CellRect where{2, 1, 4, 3};
  std::string first;
  painter.Paint(cells, where, first);
  EXPECT_EQ(Count(first, "\u2580"), 12);
  EXPECT_EQ(Count(first, "\x1b[38;2;255;0;0;48;2;0;0;255m"), 1) << "colours set once";
  EXPECT_EQ(first.substr(0, 6), "\x1b[2;3H");  // the rectangle's corner, 1-based

  std::string again;
  painter.Paint(cells, where, again);
  EXPECT_EQ(again, "") << "nothing changed, nothing sent";

  cells[1 * 4 + 2] = Cell{0x00FF00, 0x0000FF};  // row 1, column 2
  std::string one;
  painter.Paint(cells, where, one);
  EXPECT_EQ(one, "\x1b[3;5H\x1b[38;2;0;255;0;48;2;0;0;255m\u2580");

  painter.Invalidate();
  std::string all;
  painter.Paint(cells, where, all);
  EXPECT_EQ(Count(all, "\u2580"), 12) << "after a clear every cell is sent";
}

TEST(CellPainter, PicksTheGlyphThatNeedsFewestColourChanges) {
  CellPainter painter(ColourDepth::kTrueColour);
  // Red over blue, then blue over red (same colours swapped: lower half
  // block), then all blue (space on the blue background), then all red
  // (full block in the red foreground).
  const std::vector<Cell> cells{
      {0xFF0000, 0x0000FF}, {0x0000FF, 0xFF0000}, {0x0000FF, 0x0000FF}, {0xFF0000, 0xFF0000}};
  std::string out;
  painter.Paint(cells, CellRect{0, 0, 4, 1}, out);
  EXPECT_EQ(out, "\x1b[1;1H\x1b[38;2;255;0;0;48;2;0;0;255m\u2580\u2584 \u2588");
}

TEST(CellPainter, TwoHundredFiftySixColoursUseTheNearestPaletteEntries) {
  EXPECT_EQ(Xterm256Index(0xFF0000), 196);
  EXPECT_EQ(Xterm256Index(0x000000), 16);
  EXPECT_EQ(Xterm256Index(0xFFFFFF), 231);
  EXPECT_EQ(Xterm256Index(0x808080), 244);  // grey ramp: 8 + 10 * 12 = 128
  EXPECT_EQ(Xterm256Index(0x5F87AF), 16 + 36 * 1 + 6 * 2 + 3);

  CellPainter painter(ColourDepth::k256);
  std::vector<Cell> cells{{0xFF0000, 0x0000FF}};
  std::string out;
  painter.Paint(cells, CellRect{0, 0, 1, 1}, out);
  EXPECT_EQ(out, "\x1b[1;1H\x1b[38;5;196;48;5;21m\u2580");
  // A change too small to reach another palette entry sends nothing.
  cells[0].top = 0xFA0000;
  std::string none;
  painter.Paint(cells, CellRect{0, 0, 1, 1}, none);
  EXPECT_EQ(none, "");
}

}  // namespace
}  // namespace palomire
