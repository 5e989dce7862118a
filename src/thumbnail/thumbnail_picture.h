#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace palomire {

// A picture to make a thumbnail of: palette indices and an 8-bit palette,
// with the shape a monitor shows it in (ShapeOnScreen).
struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width x height, row by row
  std::array<uint8_t, 768> palette{};
  int shape_width = 4, shape_height = 3;
};

// The thumbnail's size: the picture at its shape, as large as its pixels
// need (a 4:3 picture keeps every column and every line), then made smaller
// to at most `most` on its longer side.
struct ThumbnailSize {
  int width, height;
};
ThumbnailSize ThumbnailSizeFor(const IndexedPicture& picture, int most);

// The picture resized to `size`, every thumbnail pixel the mean of the area
// of the picture it covers: 8-bit red, green, blue, and with `transparent`
// alpha too (that index's pixels count as transparent, the others opaque).
std::vector<uint8_t> ThumbnailPixels(const IndexedPicture& picture, ThumbnailSize size,
                                     std::optional<uint8_t> transparent);

// Writes the thumbnail of `picture` to `path` as a PNG (RGBA with a key, RGB
// without). False, with a one-line reason, on failure.
bool WriteThumbnail(const IndexedPicture& picture, int most, std::optional<uint8_t> transparent,
                    const std::string& path, std::string* error);

}  // namespace palomire
