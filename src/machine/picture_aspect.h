#pragma once

namespace palomire {

// The shape a monitor gives a picture, as width:height.
struct PictureShape {
  int width;
  int height;
};

// The DOS sizes (320x200 and 320x400) fill a 4:3 screen: their pixels are
// not square. Every other size is shown with square pixels, at its own shape.
inline PictureShape PictureAspect(int width, int height) {
  if (width == 320 && (height == 200 || height == 400)) return {4, 3};
  return {width, height};
}

}  // namespace palomire
