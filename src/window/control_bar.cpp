/*
 * Divides the control bar into parts and converts between window columns and frames. LayOutBar
 * computes the rectangles once, and the other functions only read them, so painting and pointer
 * hits agree when given the same layout.
 */
#include "window/control_bar.h"

#include <algorithm>
#include <string>

#include "window/tiny_font.h"

namespace palomire {

namespace {

// The right and bottom edges are exclusive, so neighbouring parts never share a pixel.
bool Inside(const PictureRect& r, int x, int y) {
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

}  // namespace

BarLayout LayOutBar(PictureRect picture, int label_chars) {
  BarLayout l;
  const int height = std::min(picture.h, std::max(16, picture.h / 24));
  l.bar = {picture.x, picture.y + picture.h - height, picture.w, height};
  l.scale = std::max(1, height / 14);
  const int top = l.bar.y;
  int x = l.bar.x;
  auto take = [&](int width) {
    // Each part is cut at the bar's right edge, down to width 0, and the next one starts where it
    // ends.
    const PictureRect r{x, top, std::max(0, std::min(width, l.bar.x + l.bar.w - x)), height};
    x += r.w;
    return r;
  };
  l.play = take(height);
  l.back = take(height);
  l.forward = take(height);
  const int pad = l.scale * 4;
  const int speed_w = (TextWidth("x1/4") + 2) * l.scale + 2 * pad;
  const int label_w =
      std::max(0, TextWidth(std::string(size_t(label_chars), 'M')) * l.scale + 2 * pad);
  const int left = l.bar.x + l.bar.w - x;
  const int seek_w = std::max(0, left - speed_w - label_w - pad);
  x += pad / 2;
  l.seek = take(seek_w);
  x += pad / 2;
  l.speed = take(speed_w);
  // Takes all that is left, so in a narrow bar the label shrinks once the seek bar is down to 0.
  l.label = take(l.bar.x + l.bar.w - x);
  return l;
}

BarPart HitBar(const BarLayout& l, int x, int y) {
  if (!Inside(l.bar, x, y)) return BarPart::kOutside;
  if (Inside(l.play, x, y)) return BarPart::kPlay;
  if (Inside(l.back, x, y)) return BarPart::kBack;
  if (Inside(l.forward, x, y)) return BarPart::kForward;
  if (Inside(l.seek, x, y)) return BarPart::kSeek;
  if (Inside(l.speed, x, y)) return BarPart::kSpeed;
  return BarPart::kBar;
}

uint32_t SeekFrameAt(const BarLayout& l, int x, uint32_t frame_count) {
  if (frame_count == 0 || l.seek.w <= 0) return 0;
  if (l.seek.w == 1) return 1;
  // The first column is frame 1, the last frame N, evenly between.
  const int64_t offset = std::clamp(x - l.seek.x, 0, l.seek.w - 1);
  const int64_t span = l.seek.w - 1;
  // Adding span / 2 rounds to the nearest frame. With 101 columns and 11 frames, offset 4 gives
  // frame 1, offset 5 frame 2 and offset 100 frame 11.
  return uint32_t(1 + (offset * (int64_t(frame_count) - 1) + span / 2) / span);
}

int SeekColumn(const BarLayout& l, uint32_t frame, uint32_t frame_count) {
  if (frame_count == 0) return l.seek.x;
  // Frame 5 of 10 on a bar 200 wide ends at offset 100; the last frame ends at 200, just past the
  // last column.
  return l.seek.x + int(int64_t(std::min(frame, frame_count)) * l.seek.w / frame_count);
}

}  // namespace palomire
