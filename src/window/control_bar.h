#pragma once

#include <cstdint>

#include "window/window_geometry.h"

namespace palomire {

// The window's control bar, along the bottom of the picture: play/pause,
// frame back, frame forward, the seek bar over the frames of a pass, the
// speed, and the file name with "frame n/N". Window pixels throughout.
struct BarLayout {
  PictureRect bar;
  PictureRect play, back, forward, seek, speed, label;
  int scale = 1;  // window pixels per font pixel
};

enum class BarPart { kOutside, kBar, kPlay, kBack, kForward, kSeek, kSpeed };

// The bar for a picture drawn at `picture`: 1/24 of its height, at least 16
// pixels; the label gets what the fixed parts leave, up to
// `label_chars` characters, and the seek bar the rest.
BarLayout LayOutBar(PictureRect picture, int label_chars);

// The part under window pixel (x, y).
BarPart HitBar(const BarLayout& layout, int x, int y);

// The frame (1 to `frame_count`) the seek bar stands for at column x.
uint32_t SeekFrameAt(const BarLayout& layout, int x, uint32_t frame_count);

// The column of the seek bar where frame `frame` of `frame_count` ends.
int SeekColumn(const BarLayout& layout, uint32_t frame, uint32_t frame_count);

}  // namespace palomire
