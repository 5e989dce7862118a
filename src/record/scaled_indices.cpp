/*
 * Resizes palette-index pictures by picking one source pixel for each output pixel and never
 * blending, since an average of two indices would name an unrelated colour.
 */
#include "record/scaled_indices.h"

#include <cstring>

namespace palomire {

const uint8_t* ScaledIndices::Scale(const ScanoutImage& screen) {
  if (width_ == 0) {
    width_ = screen.width;
    height_ = screen.height;
  }
  if (columns_for_ != screen.width) {
    columns_for_ = screen.width;
    columns_.resize(width_);
    // Integer division rounds down: from 320 columns to 640, output column 5 reads 5 * 320 / 640 =
    // 2.
    for (int x = 0; x < width_; ++x) columns_[x] = x * screen.width / width_;
    pixels_.resize(size_t(width_) * height_);
  }
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = &screen.pixels[size_t(y * screen.height / height_) * screen.width];
    uint8_t* out = &pixels_[size_t(y) * width_];
    if (width_ == screen.width) {
      std::memcpy(out, row, size_t(width_));
    } else {
      for (int x = 0; x < width_; ++x) out[x] = row[columns_[x]];
    }
  }
  return pixels_.data();
}

}  // namespace palomire
