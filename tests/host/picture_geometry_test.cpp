// Where the picture goes: window sizes, letterbox, terminal fit.
#include <gtest/gtest.h>

#include "terminal/terminal_cells.h"
#include "window/window_geometry.h"

namespace palomire {
namespace {

TEST(InitialWindowSize, LargestMultipleOf320x240WithinMostOfTheDesktop) {
  struct Case {
    int usable_w, usable_h, w, h;
  } cases[] = {
      {1280, 1024, 960, 720},   // Xvfb's default-ish screen
      {1920, 1050, 960, 720},   // 1080p less a panel: 4x would take 91% of the height
      {1366, 740, 640, 480},    // a small laptop
      {2560, 1410, 1280, 960},  // 5x would take 85.1% of the height
      {3840, 2130, 2240, 1680}, {640, 400, 320, 240},  // too small for any multiple: the smallest
      {0, 0, 320, 240},
  };
  for (const Case& c : cases) {
    const PictureRect size = InitialWindowSize(c.usable_w, c.usable_h);
    EXPECT_EQ(size.w, c.w) << c.usable_w << "x" << c.usable_h;
    EXPECT_EQ(size.h, c.h) << c.usable_w << "x" << c.usable_h;
  }
}

TEST(Letterbox, Largest4To3RectangleCentred) {
  struct Case {
    int w, h;
    PictureRect expected;
  } cases[] = {
      {960, 720, {0, 0, 960, 720}},
      {1000, 500, {167, 0, 666, 500}},  // wide: bars left and right
      {640, 1000, {0, 260, 640, 480}},  // tall: bars above and below
      {1920, 1080, {240, 0, 1440, 1080}},
  };
  for (const Case& c : cases) {
    const PictureRect r = Letterbox(c.w, c.h);
    EXPECT_EQ(std::tie(r.x, r.y, r.w, r.h),
              std::tie(c.expected.x, c.expected.y, c.expected.w, c.expected.h))
        << c.w << "x" << c.h;
  }
}

TEST(FitPicture, FourToThreeInHalfBlockPixelsCentred) {
  struct Case {
    int cols, rows;
    CellRect expected;
  } cases[] = {
      {80, 24, {8, 0, 64, 24}},    // height-bound: 64x48 pixels
      {100, 40, {0, 1, 100, 38}},  // width-bound: 100x76 pixels
      {200, 50, {33, 0, 133, 50}},
      {60, 30, {0, 3, 60, 23}},
      {1, 1, {}},  // no room for a picture
      {0, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitPicture(c.cols, c.rows), c.expected) << c.cols << "x" << c.rows;
  }
}

// A picture of its own size: square pixels, whole multiples where they fit,
// its aspect below one.
TEST(InitialWindowSize, PictureOfItsOwnSizeInWholeMultiples) {
  struct Case {
    int width, height, usable_w, usable_h, w, h;
  } cases[] = {
      {240, 240, 1280, 1024, 720, 720},     // 1088x870 of room: 3x
      {640, 480, 1280, 1024, 640, 480},     // 1x, 4:3
      {22, 67, 1280, 1024, 264, 804},       // a sprite: 12x, large enough to see
      {1920, 1200, 1280, 1024, 1088, 680},  // larger than the room: shrunk at 16:10
      {4096, 1, 1280, 1024, 1088, 1},       // never less than a pixel
  };
  for (const Case& c : cases) {
    const PictureRect size =
        InitialWindowSize(c.usable_w, c.usable_h, WindowShape{c.width, c.height, true});
    EXPECT_EQ(std::tie(size.w, size.h), std::tie(c.w, c.h)) << c.width << "x" << c.height;
  }
}

TEST(Letterbox, PictureOfItsOwnSizeInWholeMultiplesCentred) {
  struct Case {
    int width, height, w, h;
    PictureRect expected;
  } cases[] = {
      {240, 240, 920, 720, {100, 0, 720, 720}},    // 3x, black beside it
      {240, 240, 719, 719, {119, 119, 480, 480}},  // 2x: 3x no longer fits
      {100, 100, 1920, 1080, {460, 40, 1000, 1000}},
      {640, 480, 320, 480, {0, 120, 320, 240}},  // below 1x: at its aspect
  };
  for (const Case& c : cases) {
    const PictureRect r = Letterbox(c.w, c.h, WindowShape{c.width, c.height, true});
    EXPECT_EQ(std::tie(r.x, r.y, r.w, r.h),
              std::tie(c.expected.x, c.expected.y, c.expected.w, c.expected.h))
        << c.width << "x" << c.height << " in " << c.w << "x" << c.h;
  }
}

TEST(FitPicture, PictureOfItsOwnSizeAtItsAspect) {
  struct Case {
    int cols, rows, width, height;
    CellRect expected;
  } cases[] = {
      {80, 24, 240, 240, {16, 0, 48, 24}},    // square: 48x48 pixels
      {80, 24, 640, 480, {8, 0, 64, 24}},     // 4:3 as the VGA's modes
      {80, 24, 22, 67, {32, 0, 15, 23}},      // tall: 15x46 pixels
      {100, 40, 400, 100, {0, 13, 100, 13}},  // wide: 100x25 pixels
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitPicture(c.cols, c.rows, c.width, c.height), c.expected)
        << c.width << "x" << c.height << " in " << c.cols << "x" << c.rows;
  }
}

}  // namespace
}  // namespace palomire
