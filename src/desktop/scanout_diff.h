#pragma once

#include <cstdint>
#include <memory>

#include "machine/vga.h"

namespace palomire {

class Machine;

// A screen's scanout of the VGA against the picture it shows: whether the
// VGA changed since, and which rows of the new scanout differ, so that only
// they are drawn again.
class ScanoutDiff {
 public:
  ScanoutDiff();

  // The VGA changed since the last scanout.
  bool Pending(const Machine& machine) const;
  // Scans the VGA out into the new picture.
  void Take(Machine& machine);
  const ScanoutImage& image() const { return *image_; }
  // The new picture has another size or palette than the one shown, or
  // nothing is shown: it is drawn whole.
  bool NewFormat() const;
  // Rows [first, last) of the new picture that differ from the one shown;
  // false when none does.
  bool ChangedRows(int& first, int& last) const;
  // The new picture is the one shown now.
  void Shown();
  // Nothing is known to be shown (the screen was cleared, or another
  // machine is shown): the next picture is drawn whole.
  void Forget();

 private:
  std::unique_ptr<ScanoutImage> image_;
  std::unique_ptr<ScanoutImage> shown_;
  bool shown_known_ = false;
  uint64_t scanned_changes_ = ~uint64_t{0};
};

}  // namespace palomire
