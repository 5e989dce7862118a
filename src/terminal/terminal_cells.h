#pragma once

#include <cstdint>
#include <vector>

#include "machine/vga.h"

namespace palomire {

// A block of character cells, from 0 at the top left.
struct CellRect {
  int col = 0;
  int row = 0;
  int cols = 0;
  int rows = 0;
  bool operator==(const CellRect&) const = default;
};

// One character cell drawn as an upper half block: the colour of its top
// half and of its bottom half, as 0xRRGGBB.
struct Cell {
  uint32_t top = 0;
  uint32_t bottom = 0;
  bool operator==(const Cell&) const = default;
};

// Where the picture stands in a terminal of `cols` x `rows` cells: as large
// as fits at the picture's aspect (4:3 for the VGA's modes; width x height
// for a mode of its own size), centred. A cell is about twice as high as it
// is wide, so each half cell is a roughly square pixel: at 4:3 the picture is
// `cols` wide and 3/8 of that high. Empty when the terminal is too small for
// any picture.
CellRect FitPicture(int cols, int rows, int aspect_width = 4, int aspect_height = 3);

// The scanout sampled into `cols` x `rows` cells, row by row: each half cell
// takes the average colour of the scanout pixels it covers (the nearest
// pixel when the picture is enlarged), so nothing thin drops out when a
// picture is shrunk to a terminal's width.
void SampleCells(const ScanoutImage& image, int cols, int rows, std::vector<Cell>& cells);

}  // namespace palomire
