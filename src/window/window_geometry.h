#pragma once

namespace palomire {

struct PictureRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// The largest 4:3 rectangle inside a window of width x height, centred; the
// rest of the window is the black letterbox.
PictureRect Letterbox(int width, int height);

// The window's first size: the largest whole multiple of 320x240 that takes
// at most 85% of the usable desktop each way (room for panels and the
// terminal it was started from), and never less than 320x240.
PictureRect InitialWindowSize(int usable_width, int usable_height);

}  // namespace palomire
