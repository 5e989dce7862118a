#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/vga.h"

namespace palomire::testing {

// A pixel a viewer shows as transparent, among 0xRRGGBB colours.
inline constexpr uint32_t kTransparentPixel = 0xFF000000;

// One frame of an animated GIF as a viewer shows it: the whole canvas in
// 0xRRGGBB (or kTransparentPixel) after the frame is drawn over what the ones
// before left.
struct ShownFrame {
  std::vector<uint32_t> rgb;
  int delay_cs = 0;
  bool local_colours = false;  // the frame carries its own colour table
  int stored_pixels = 0;       // width x height of the rectangle it stores
  bool transparent = false;
  bool cleared_after = false;  // disposed of to the background: its rectangle cleared
};

struct DecodedGif {
  int width = 0, height = 0;
  bool global_colours = false;
  std::optional<int> loop_count;  // NETSCAPE2.0: 0 loops forever
  std::vector<ShownFrame> frames;
};

// Decodes `path` with giflib; nullopt, with the reason in `error`, when it cannot.
std::optional<DecodedGif> DecodeGif(const std::string& path, std::string* error);

// The scanout through its DAC, scaled to width x height by nearest neighbour.
std::vector<uint32_t> ScreenRgb(const ScanoutImage& screen, int width, int height);

}  // namespace palomire::testing
