#pragma once

namespace palomire {

struct ScanoutImage;

struct PictureRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// What the window shows a picture as: the VGA's modes as 320x240, a 4:3
// picture that fills any rectangle of that shape; a mode of the picture's
// own size as its own square pixels, in whole multiples where they fit.
struct WindowShape {
  int width = 320;
  int height = 240;
  bool whole_multiples = false;
  bool operator==(const WindowShape&) const = default;
};
WindowShape ShapeOf(const ScanoutImage& image);

// The largest rectangle of the picture's shape inside a window of width x
// height (in whole multiples of a picture of its own size, or smaller at its
// aspect when not even one fits), centred; the rest of the window is the
// black letterbox.
PictureRect Letterbox(int width, int height, WindowShape shape = {});

// The window's first size: the largest whole multiple of the picture's shape
// that takes at most 85% of the usable desktop each way (room for panels and
// the terminal it was started from). Never less than 320x240 for the VGA's
// modes; a picture of its own size too large for 85% is shrunk to it at its
// aspect.
PictureRect InitialWindowSize(int usable_width, int usable_height, WindowShape shape = {});

}  // namespace palomire
