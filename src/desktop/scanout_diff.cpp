/*
 * Holds two pictures, the new scanout and the one on screen, and compares them. Take fills the new
 * one, NewFormat and ChangedRows judge it, and Shown makes it the reference for the next round.
 */
#include "desktop/scanout_diff.h"

#include <cstring>
#include <utility>

#include "machine/machine.h"

namespace palomire {

ScanoutDiff::ScanoutDiff()
    : image_(std::make_unique<ScanoutImage>()), shown_(std::make_unique<ScanoutImage>()) {}

bool ScanoutDiff::Pending(const Machine& machine) const {
  return machine.vga.ChangeCount() != scanned_changes_;
}

void ScanoutDiff::Take(Machine& machine) {
  scanned_changes_ = machine.vga.ChangeCount();  // before the scanout: a change during it counts
  machine.vga.Scanout(*image_);
}

bool ScanoutDiff::NewFormat() const {
  return !shown_known_ || image_->width != shown_->width || image_->height != shown_->height ||
         image_->dac != shown_->dac;
}

// Needs NewFormat to be false, as one width and height index both pictures. If only rows 3 and 7
// differ, the result is [3, 8), equal rows between them included.
bool ScanoutDiff::ChangedRows(int& first, int& last) const {
  const size_t width = size_t(image_->width);
  auto row_differs = [&](int y) {
    return std::memcmp(&image_->pixels[y * width], &shown_->pixels[y * width], width) != 0;
  };
  first = 0;
  while (first < image_->height && !row_differs(first)) ++first;
  if (first == image_->height) return false;
  // No lower bound is needed: row `first` differs and stops the scan.
  last = image_->height;
  while (!row_differs(last - 1)) --last;
  return true;
}

void ScanoutDiff::Shown() {
  std::swap(image_, shown_);
  shown_known_ = true;
}

void ScanoutDiff::Forget() {
  shown_known_ = false;
  scanned_changes_ = ~uint64_t{0};
}

}  // namespace palomire
