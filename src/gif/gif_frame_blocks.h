#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace palomire {

// One picture of an animated GIF, ready to be coded.
struct GifFramePicture {
  int left = 0, top = 0, width = 0, height = 0;  // the rectangle stored
  int delay_cs = 0;
  bool clear_after = false;  // disposed of to the background (transparent) when its time ends
  int transparent = -1;      // the index shown as transparent, or -1 for none
  std::optional<std::array<uint8_t, 768>> own_palette;  // a local colour table
  std::vector<uint8_t> rows;                            // width x height indices
};

// The picture's blocks as a GIF file holds them, coded by giflib: its
// graphic control extension, image descriptor, local colour table and
// LZW-coded rows. Empty when giflib fails. `screen_width` x `screen_height`:
// the file's logical screen.
std::vector<uint8_t> GifFrameBlocks(const GifFramePicture& picture, int screen_width,
                                    int screen_height);

}  // namespace palomire
