#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif/gif_writer.h"
#include "machine/vga.h"

namespace palomire {

// What the screen shows during a recording, as an animated GIF on the
// recording's clock (ticks of the 1 ms timer, from the start of the first
// pass).
//
// The GIF starts at the first presentation that draws pixels: before it the
// first pass shows only the cleared screen, which later passes never show.
// When the GIF loops, the last picture stays as long as the next pass would
// keep it, under the palettes that pass loads before it draws.
//
// Every presentation that changes what the screen shows starts a frame. A
// frame lasts at least `kShortestFrameMs`: browsers show shorter delays as
// 1/10 s, so presentations closer together are merged into the one last
// presented, shown from the first one's time, never later than the player
// shows it. Delays are written in hundredths of a second, each rounding error
// carried into the next delay, so the GIF's loop lasts as long as the
// recording.
class GifRecording {
 public:
  static constexpr uint64_t kShortestFrameMs = 20;

  // `width` x `height`: the GIF's size, the picture scaled to it by nearest
  // neighbour; 0 x 0 keeps the scanout's own size.
  GifRecording(std::string path, int width, int height);
  ~GifRecording();

  // A presentation at `tick` that left `screen` on the monitor; `draws` when
  // its chunk drew pixels, not only loaded the palette.
  bool Present(uint64_t tick, const ScanoutImage& screen, bool draws, std::string* error);
  // The run ended at `end_tick`, where the next pass would start; then the
  // file is complete. False, with the reason, when it cannot be written.
  bool Finish(uint64_t end_tick, std::string* error);

 private:
  bool Show(uint64_t tick, const ScanoutImage& screen, std::string* error);
  bool End(uint64_t end, std::string* error);
  bool CloseGroup(uint64_t end, std::string* error);
  bool Write(const ScanoutImage& screen, uint64_t end, std::string* error);

  std::string path_;
  int width_, height_;
  std::unique_ptr<GifWriter> writer_;
  bool started_ = false;
  uint64_t first_tick_ = 0;
  // Palettes loaded before the first drawing, at most one per shortest frame.
  struct LeadIn {
    uint64_t tick;
    std::array<uint8_t, 768> dac;
  };
  std::vector<LeadIn> lead_in_;
  // The open group: presentations since `group_start_`, the latest on screen.
  ScanoutImage latest_;
  uint64_t group_start_ = 0;
  // The group before it, held back while its delay can still grow.
  bool has_pending_ = false;
  ScanoutImage pending_;
  uint64_t pending_start_ = 0, pending_end_ = 0;
  uint64_t written_cs_ = 0;  // delays written so far
  ScanoutImage seam_;        // the cleared screen, then the pictures of the loop's seam
  std::vector<uint8_t> scaled_;
  std::vector<int> columns_;  // the scanout's column for each of the GIF's
};

}  // namespace palomire
