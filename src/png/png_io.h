#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Indexed PNG files: the frames palomire-record writes and palomire-make reads.
// Other PNG files: palomire-make's frames in true colour, the icon (RGBA).
namespace palomire {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;         // width x height palette indices, row by row
  std::array<uint8_t, 768> palette{};  // 8-bit red, green, blue; entries the file lacks are 0
  int palette_entries = 0;             // entries the file's palette holds
  std::string warning;                 // what libpng warned of while reading it, or ""
};

// Any PNG as read: an indexed one as its indices and palette, every other kind
// as 8-bit red, green, blue and alpha (greyscale, 16-bit samples and a tRNS
// chunk's transparency converted).
struct PngPicture {
  int width = 0;
  int height = 0;
  bool indexed = false;
  const char* kind = "";        // "indexed", "RGB", "RGBA", "greyscale", "greyscale with alpha"
  std::vector<uint8_t> pixels;  // row by row: one index a pixel, or 4 bytes (RGBA) a pixel
  std::array<uint8_t, 768> palette{};  // indexed: as in IndexedImage
  int palette_entries = 0;
  std::string warning;  // what libpng warned of while reading it, or ""
};

// Judges a picture's size from the file's header, before any pixel is read:
// a reason to refuse it, or an empty string to read on.
using PngSizeCheck = std::function<std::string(int width, int height)>;

// Reads a PNG of any kind. A size that `check_size` (when set) refuses, an
// index past the file's palette, a broken or unreadable file gives nullopt and
// a one-line reason in `error` (when not null).
std::optional<PngPicture> ReadPng(const std::string& path, std::string* error,
                                  const PngSizeCheck& check_size = {});

// Reads an indexed PNG of 1, 2, 4 or 8 bits per pixel, one index a byte; any
// other kind is refused as ReadPng refuses what it cannot read.
std::optional<IndexedImage> ReadIndexedPng(const std::string& path, std::string* error,
                                           const PngSizeCheck& check_size = {});

// Writes width x height indices with a 256-entry palette as an 8-bit indexed
// PNG, the `transparent` index (when set) of alpha 0 in its tRNS chunk. False,
// with a one-line reason in `error` (when not null), on failure.
bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const std::array<uint8_t, 768>& palette_rgb8, std::string* error,
                     std::optional<uint8_t> transparent = std::nullopt);

// Writes width x height pixels of 8-bit red, green, blue and alpha as an RGBA
// PNG (the icon). False, with a one-line reason in `error`, on failure.
bool WriteRgbaPng(const std::string& path, int width, int height, const uint8_t* pixels,
                  std::string* error);
// The same for pixels of 8-bit red, green and blue, as an RGB PNG.
bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* pixels,
                 std::string* error);

}  // namespace palomire
