#pragma once

namespace palomire {

// The shape a monitor gives a picture, as width:height.
struct PictureShape {
  int width;
  int height;
};

// The VGA's own modes (320x200 and 320x400) fill a 4:3 screen: their pixels
// are not square. The linear modes of other sizes have square pixels, so
// their picture keeps its own shape. One rule for every host and export.
inline PictureShape ShapeOnScreen(int width, int height, bool square_pixels) {
  if (!square_pixels) return {4, 3};
  return {width, height};
}

}  // namespace palomire
