#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "encode/flic_format.h"

// What the two delta encoders share: the two pictures, row by row.
namespace palomire {

struct DeltaRows {
  DeltaRows(std::span<const uint8_t> previous, std::span<const uint8_t> next)
      : previous(previous), next(next) {
    if (previous.size() != next.size() || next.empty() || next.size() % flic::kWidth != 0) {
      throw std::invalid_argument("delta between pictures of different or bad sizes");
    }
  }

  size_t rows() const { return next.size() / flic::kWidth; }
  const uint8_t* old_row(size_t y) const { return &previous[y * flic::kWidth]; }
  const uint8_t* new_row(size_t y) const { return &next[y * flic::kWidth]; }
  bool RowChanged(size_t y) const {
    for (size_t x = 0; x < size_t(flic::kWidth); ++x) {
      if (old_row(y)[x] != new_row(y)[x]) return true;
    }
    return false;
  }

  std::span<const uint8_t> previous;
  std::span<const uint8_t> next;
};

}  // namespace palomire
