// The scanout scaled into SDL surfaces of each pixel size, and a surface
// that cannot be written refused.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "window/surface_drawing.h"
#include "window/window_geometry.h"

namespace palomire {
namespace {

// 320x200: left half red (1), right half blue (2), row 50 green (3).
std::unique_ptr<ScanoutImage> Image() {
  auto image = std::make_unique<ScanoutImage>();
  image->width = 320;
  image->height = 200;
  image->graphics = true;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) image->pixels[y * 320 + x] = y == 50 ? 3 : x < 160 ? 1 : 2;
  }
  image->dac[3] = 63;          // 1: red
  image->dac[3 * 2 + 2] = 63;  // 2: blue
  image->dac[3 * 3 + 1] = 63;  // 3: green
  return image;
}

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

Surface Blank(int width, int height, uint32_t format) {
  Surface surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format), &SDL_FreeSurface);
  if (surface) SDL_FillRect(surface.get(), nullptr, 0);
  return surface;
}

// The colour at (x, y) as 0xRRGGBB.
uint32_t At(const SDL_Surface* surface, int x, int y) {
  const int bytes = surface->format->BytesPerPixel;
  const auto* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * bytes;
  uint32_t value = 0;
  std::memcpy(&value, p, size_t(bytes));  // little-endian hosts
  uint8_t r, g, b;
  SDL_GetRGB(value, surface->format, &r, &g, &b);
  return uint32_t(r) << 16 | g << 8 | b;
}

class SurfaceFormat : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SurfaceFormat, ScalesTheRowsAskedForIntoThePictureRectangle) {
  const auto image = Image();
  // 640x500: the 4:3 picture is 640x480 from row 10; source row 50 covers
  // surface rows 130 to 132.
  const Surface surface = Blank(640, 500, GetParam());
  ASSERT_TRUE(surface) << SDL_GetError();
  const PictureRect target = Letterbox(640, 500);
  ASSERT_EQ(target.y, 10);
  std::vector<int> x_map;
  SDL_Rect band{target.x, target.y, target.w, 0};
  ASSERT_TRUE(DrawScanoutRows(surface.get(), *image, target, 0, 200, x_map, band));
  EXPECT_EQ(band.y, 10);
  EXPECT_EQ(band.h, 480);
  EXPECT_EQ(At(surface.get(), 0, 9), 0u) << "the letterbox was written";
  EXPECT_EQ(At(surface.get(), 0, 10), 0xFF0000u);
  EXPECT_EQ(At(surface.get(), 319, 129), 0xFF0000u);
  EXPECT_EQ(At(surface.get(), 320, 129), 0x0000FFu);
  EXPECT_EQ(At(surface.get(), 639, 489), 0x0000FFu);
  for (int y = 130; y <= 132; ++y) EXPECT_EQ(At(surface.get(), 600, y), 0x00FF00u) << y;
  EXPECT_EQ(At(surface.get(), 600, 133), 0x0000FFu);

  // Only source row 50 again, on a blank surface: its three rows and no others.
  const Surface again = Blank(640, 500, GetParam());
  ASSERT_TRUE(DrawScanoutRows(again.get(), *image, target, 50, 51, x_map, band));
  EXPECT_EQ(band.y, 130);
  EXPECT_EQ(band.h, 3);
  EXPECT_EQ(At(again.get(), 0, 131), 0x00FF00u);
  EXPECT_EQ(At(again.get(), 0, 129), 0u);
  EXPECT_EQ(At(again.get(), 0, 133), 0u);
}

INSTANTIATE_TEST_SUITE_P(PixelSizes, SurfaceFormat,
                         ::testing::Values(SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB565,
                                           SDL_PIXELFORMAT_RGB24),
                         [](const auto& info) {
                           std::string name = SDL_GetPixelFormatName(info.param);
                           return name.substr(name.rfind('_') + 1);
                         });

TEST(DrawScanoutRows, ASurfaceThatMustBeLockedIsLockedAndUnlockedAgain) {
  const auto image = Image();
  const Surface surface = Blank(640, 480, SDL_PIXELFORMAT_RGB888);
  ASSERT_TRUE(surface) << SDL_GetError();
  // RLE-encoded once blitted with a colour key: its pixels are gone until
  // it is locked.
  const Surface other = Blank(640, 480, SDL_PIXELFORMAT_RGB888);
  ASSERT_EQ(SDL_SetColorKey(surface.get(), SDL_TRUE, 0), 0) << SDL_GetError();
  ASSERT_EQ(SDL_SetSurfaceRLE(surface.get(), 1), 0) << SDL_GetError();
  ASSERT_EQ(SDL_BlitSurface(surface.get(), nullptr, other.get(), nullptr), 0) << SDL_GetError();
  ASSERT_TRUE(SDL_MUSTLOCK(surface.get()));
  ASSERT_EQ(surface->pixels, nullptr);
  std::vector<int> x_map;
  SDL_Rect band{0, 0, 640, 0};
  ASSERT_TRUE(DrawScanoutRows(surface.get(), *image, Letterbox(640, 480), 0, 200, x_map, band));
  EXPECT_EQ(surface->locked, 0);
  ASSERT_EQ(SDL_LockSurface(surface.get()), 0);
  EXPECT_EQ(At(surface.get(), 0, 0), 0xFF0000u);
  SDL_UnlockSurface(surface.get());
}

TEST(DrawScanoutRows, ASurfaceWithoutPixelsIsRefusedWithSdlsError) {
  const auto image = Image();
  const Surface surface(
      SDL_CreateRGBSurfaceWithFormatFrom(nullptr, 640, 480, 32, 640 * 4, SDL_PIXELFORMAT_RGB888),
      &SDL_FreeSurface);
  ASSERT_TRUE(surface) << SDL_GetError();
  ASSERT_EQ(surface->pixels, nullptr);
  SDL_ClearError();
  std::vector<int> x_map;
  SDL_Rect band{0, 0, 640, 0};
  EXPECT_FALSE(DrawScanoutRows(surface.get(), *image, Letterbox(640, 480), 0, 200, x_map, band));
  EXPECT_STRNE(SDL_GetError(), "");
  EXPECT_EQ(band.h, 0);
}

}  // namespace
}  // namespace palomire
