#pragma once

#include <cstdint>
#include <vector>

#include "machine/vga.h"

namespace palomire {

// A scanout's palette indices resized by nearest neighbour (--scale).
class ScaledIndices {
 public:
  // `width` x `height`; 0 x 0 keeps the first screen's own size.
  ScaledIndices(int width, int height) : width_(width), height_(height) {}

  // The screen's indices at the size, row by row; valid until the next call.
  const uint8_t* Scale(const ScanoutImage& screen);
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  std::vector<int> columns_;  // the scanout's column for each of ours
  int columns_for_ = -1;      // the scanout width they are for
};

}  // namespace palomire
