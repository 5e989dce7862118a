#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "encode/flic_format.h"

// What the two delta encoders share: the two pictures, row by row.
namespace palomire {

struct DeltaRows {
  DeltaRows(std::span<const uint8_t> previous, std::span<const uint8_t> next, int width)
      : previous(previous), next(next), width(size_t(width)) {
    if (width < 1 || previous.size() != next.size() || next.empty() ||
        next.size() % this->width != 0) {
      throw std::invalid_argument("delta between pictures of different or bad sizes");
    }
  }

  size_t rows() const { return next.size() / width; }
  const uint8_t* old_row(size_t y) const { return &previous[y * width]; }
  const uint8_t* new_row(size_t y) const { return &next[y * width]; }
  bool RowChanged(size_t y) const {
    return !std::equal(old_row(y), old_row(y) + width, new_row(y));
  }

  std::span<const uint8_t> previous;
  std::span<const uint8_t> next;
  size_t width;
};

}  // namespace palomire
