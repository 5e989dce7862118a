#include "window/surface_drawing.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "machine/vga_rgba.h"

namespace palomire {

namespace {

// Unlocks on every way out of the drawing.
class SurfaceLock {
 public:
  explicit SurfaceLock(SDL_Surface* surface)
      : surface_(surface), locked_(!SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0) {}
  ~SurfaceLock() {
    if (locked_ && SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;
  bool locked() const { return locked_; }

 private:
  SDL_Surface* surface_;
  bool locked_;
};

}  // namespace

bool DrawScanoutRows(SDL_Surface* surface, const ScanoutImage& image, PictureRect target, int first,
                     int last, std::vector<int>& x_map, SDL_Rect& band) {
  x_map.resize(size_t(std::max(target.w, 0)));
  for (int x = 0; x < target.w; ++x) x_map[x] = int(int64_t(x) * image.width / target.w);
  const std::array<uint32_t, 256> rgb = DacToArgb32(image.dac);
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] =
        SDL_MapRGB(surface->format, uint8_t(rgb[i] >> 16), uint8_t(rgb[i] >> 8), uint8_t(rgb[i]));
  }
  const int bytes = surface->format->BytesPerPixel;
  const SurfaceLock lock(surface);
  if (!lock.locked()) return false;
  if (surface->pixels == nullptr) {
    SDL_SetError("the surface has no pixels");
    return false;
  }
  int band_first = -1, band_last = -1, previous_source = -1;
  uint8_t* previous_row = nullptr;
  for (int y = 0; y < target.h; ++y) {
    const int source = int(int64_t(y) * image.height / target.h);
    if (source < first || source >= last) continue;
    uint8_t* row = static_cast<uint8_t*>(surface->pixels) + size_t(target.y + y) * surface->pitch +
                   size_t(target.x) * bytes;
    if (source == previous_source) {
      std::memcpy(row, previous_row, size_t(target.w) * bytes);
    } else {
      const uint8_t* src = &image.pixels[size_t(source) * image.width];
      for (int x = 0; x < target.w; ++x) {
        const uint32_t c = colours[src[x_map[x]]];
        switch (bytes) {
          case 4:
            reinterpret_cast<uint32_t*>(row)[x] = c;
            break;
          case 2:
            reinterpret_cast<uint16_t*>(row)[x] = uint16_t(c);
            break;
          default:
            std::memcpy(row + size_t(x) * bytes, &c, size_t(bytes));  // little-endian hosts
            break;
        }
      }
    }
    previous_source = source;
    previous_row = row;
    if (band_first < 0) band_first = target.y + y;
    band_last = target.y + y;
  }
  if (band_first >= 0) {
    band.y = band_first;
    band.h = band_last - band_first + 1;
  }
  return true;
}

}  // namespace palomire
