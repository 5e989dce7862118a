/*
 * Places a picture in a terminal and reduces it to cells of two stacked colours. FitPicture
 * chooses a centred rectangle, and SampleCells fills a grid of any given size by averaging the
 * source pixels under each half cell. Averaging is done on RGB colours looked up through the
 * palette, not on indices.
 */
#include "terminal/terminal_cells.h"

#include <algorithm>

#include "machine/vga_rgba.h"

namespace palomire {

CellRect FitPicture(int cols, int rows, int aspect_width, int aspect_height) {
  if (cols <= 0 || rows <= 0 || aspect_width <= 0 || aspect_height <= 0) return {};
  const int64_t w = aspect_width, h = aspect_height;
  // Each row of cells is two pixels of the picture's height.
  const int width = int(std::min<int64_t>(cols, rows * 2 * w / h));
  // Adding w before dividing by 2 * w rounds to the nearest row. For 80 x 25 cells at 4:3, width
  // is 25 * 2 * 4 / 3 = 66 and height (198 + 4) / 8 = 25, which leaves 7 columns at the left.
  const int height = int(std::min<int64_t>(rows, (width * h + w) / (2 * w)));
  if (width <= 0 || height <= 0) return {};
  return CellRect{(cols - width) / 2, (rows - height) / 2, width, height};
}

namespace {

// Source span [first, last) of output pixel `i` of `count` over `size` pixels.
void Span(int i, int count, int size, int& first, int& last) {
  first = int(int64_t(i) * size / count);
  // At least one pixel is always covered, which keeps Average from dividing by zero. Shrinking 320
  // to 80 gives pixel 1 the span 4 to 8; enlarging 320 to 640 gives pixels 0 and 1 both the span 0
  // to 1.
  last = std::max(first + 1, int(int64_t(i + 1) * size / count));
}

uint32_t Average(const ScanoutImage& image, const std::array<uint32_t, 256>& colours, int x0,
                 int x1, int y0, int y1) {
  uint32_t r = 0, g = 0, b = 0;
  for (int y = y0; y < y1; ++y) {
    const uint8_t* row = &image.pixels[size_t(y) * image.width];
    for (int x = x0; x < x1; ++x) {
      const uint32_t c = colours[row[x]];
      r += (c >> 16) & 0xFF;
      g += (c >> 8) & 0xFF;
      b += c & 0xFF;
    }
  }
  const uint32_t n = uint32_t((x1 - x0) * (y1 - y0));
  // Adding n / 2 rounds each channel to the nearest value instead of down.
  return (r + n / 2) / n << 16 | (g + n / 2) / n << 8 | (b + n / 2) / n;
}

}  // namespace

void SampleCells(const ScanoutImage& image, int cols, int rows, std::vector<Cell>& cells) {
  // Cleared first, so an empty image still yields a full grid of black cells.
  cells.assign(size_t(std::max(cols, 0)) * size_t(std::max(rows, 0)), Cell{});
  if (cols <= 0 || rows <= 0 || image.width <= 0 || image.height <= 0) return;
  const std::array<uint32_t, 256> colours = DacToArgb32(image.dac);
  std::vector<int> x_first(cols), x_last(cols);
  for (int c = 0; c < cols; ++c) Span(c, cols, image.width, x_first[c], x_last[c]);
  for (int r = 0; r < rows; ++r) {
    int top0, top1, bottom0, bottom1;
    Span(2 * r, 2 * rows, image.height, top0, top1);
    Span(2 * r + 1, 2 * rows, image.height, bottom0, bottom1);
    for (int c = 0; c < cols; ++c) {
      Cell& cell = cells[size_t(r) * cols + c];
      cell.top = Average(image, colours, x_first[c], x_last[c], top0, top1);
      cell.bottom = Average(image, colours, x_first[c], x_last[c], bottom0, bottom1);
    }
  }
}

}  // namespace palomire
