#include "window/window_geometry.h"

#include <algorithm>
#include <cstdint>

#include "machine/vga.h"

namespace palomire {

namespace {

// The largest rectangle of `shape`'s aspect inside width x height.
PictureRect FitAtAspect(int width, int height, WindowShape shape) {
  int w = width;
  int h = int(int64_t(width) * shape.height / shape.width);
  if (h > height) {
    h = height;
    w = int(int64_t(height) * shape.width / shape.height);
  }
  return PictureRect{0, 0, w, h};
}

}  // namespace

WindowShape ShapeOf(const ScanoutImage& image) {
  if (!image.square_pixels || image.width <= 0 || image.height <= 0) return WindowShape{};
  return WindowShape{image.width, image.height, true};
}

PictureRect Letterbox(int width, int height, WindowShape shape) {
  PictureRect r;
  const int scale = std::min(width / shape.width, height / shape.height);
  if (shape.whole_multiples && scale >= 1) {
    r = PictureRect{0, 0, shape.width * scale, shape.height * scale};
  } else {
    r = FitAtAspect(width, height, shape);
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

PictureRect InitialWindowSize(int usable_width, int usable_height, WindowShape shape) {
  const int room_w = usable_width * 85 / 100;
  const int room_h = usable_height * 85 / 100;
  const int scale = std::min(room_w / shape.width, room_h / shape.height);
  if (scale < 1 && shape.whole_multiples) {
    const PictureRect fit = FitAtAspect(room_w, room_h, shape);
    return PictureRect{0, 0, std::max(fit.w, 1), std::max(fit.h, 1)};
  }
  const int at_least_once = std::max(1, scale);
  return PictureRect{0, 0, shape.width * at_least_once, shape.height * at_least_once};
}

}  // namespace palomire
