#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/vga.h"

namespace palomire {

// An export of a recording, told what the screen shows over one loop.
class ShownScreens {
 public:
  virtual ~ShownScreens() = default;
  // From `tick` on the monitor shows `screen`, which may look as the one
  // before did. Ticks never go back.
  virtual bool Show(uint64_t tick, const ScanoutImage& screen, std::string* error) = 0;
  // The loop ends at `tick`; then the export is complete.
  virtual bool End(uint64_t tick, std::string* error) = 0;
};

// What the screen shows during a recording, on the recording's clock (ticks
// of the 1 ms timer, from the start of the first pass), as a loop that its
// exports (GIF, WebP, video) play over and over.
//
// The loop starts at the first presentation that draws pixels: before it the
// first pass shows only the cleared screen, which later passes never show.
// It ends where the next pass would draw first; until then the last picture
// stays, under the palettes that pass loads before it draws. A file that never
// draws shows the cleared screen in each of its palettes.
class ScreenTimeline {
 public:
  explicit ScreenTimeline(std::vector<ShownScreens*> outputs);

  // A presentation at `tick` that left `screen` on the monitor; `draws` when
  // its chunk drew pixels, not only loaded the palette.
  bool Present(uint64_t tick, const ScanoutImage& screen, bool draws, std::string* error);
  // The run ended at `end_tick`, where the next pass would start. False, with
  // the reason, when an output fails or nothing at all was presented.
  bool Finish(uint64_t end_tick, std::string* error);

 private:
  bool Show(uint64_t tick, const ScanoutImage& screen, std::string* error);
  bool End(uint64_t tick, std::string* error);

  std::vector<ShownScreens*> outputs_;
  bool started_ = false;
  uint64_t first_tick_ = 0;
  // Palettes loaded before the first drawing.
  struct LeadIn {
    uint64_t tick;
    std::array<uint8_t, 768> dac;
  };
  std::vector<LeadIn> lead_in_;
  ScanoutImage latest_;  // the screen last presented
  ScanoutImage seam_;    // the cleared screen, then the pictures of the loop's seam
};

// Copies the rows a scanout holds.
void CopyScreen(ScanoutImage& to, const ScanoutImage& from);

}  // namespace palomire
