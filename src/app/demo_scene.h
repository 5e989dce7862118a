#pragma once

#include "encode/flic_encoder.h"

// The procedural picture the bundled samples are made from: a sky with a
// rainbow, a sun and drifting clouds over two mountain ranges, and three
// shaded balls bouncing on a checkered floor. The scene is drawn in a 320x240
// world (square units, 4:3), sampled at 200 or 400 lines, so both heights show
// the same picture at the shape the monitor gives it. Motion is periodic in the
// frame count: the frame after the last one is frame 1 again.
namespace palomire {

struct DemoOptions {
  int height = 200;            // 200 or 400
  int frames = 90;             // frames in one loop
  bool palette_cycle = false;  // rotate the rainbow's colours over the first frames
};

// Frames in which the rainbow's colours rotate, one entry per frame, from
// frame 2 on: a whole number of turns, so the palette is back where it started
// when the rotation stops.
int PaletteCycleFrames(const DemoOptions& options);

// Frame `index` (0-based) of the loop: 320 x height indices and a palette whose
// 8-bit values are 6-bit ones widened as the DAC's scanout widens them, so a
// recorded frame of the animation equals the rendered one.
IndexedFrame RenderDemoFrame(const DemoOptions& options, int index);

}  // namespace palomire
