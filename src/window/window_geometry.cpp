#include "window/window_geometry.h"

#include <algorithm>

namespace palomire {

PictureRect Letterbox(int width, int height) {
  int w = width;
  int h = width * 3 / 4;
  if (h > height) {
    h = height;
    w = height * 4 / 3;
  }
  return PictureRect{(width - w) / 2, (height - h) / 2, w, h};
}

PictureRect InitialWindowSize(int usable_width, int usable_height) {
  const int by_width = usable_width * 85 / 100 / 320;
  const int by_height = usable_height * 85 / 100 / 240;
  const int scale = std::max(1, std::min(by_width, by_height));
  return PictureRect{0, 0, 320 * scale, 240 * scale};
}

}  // namespace palomire
