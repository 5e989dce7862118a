#include "thumbnail/thumbnail_picture.h"

#include <algorithm>
#include <cmath>

#include "png/png_io.h"

namespace palomire {

namespace {

// How much of each source pixel along one axis falls in each output pixel:
// for output i, the source pixels from `first[i]` on with their weights.
struct AxisWeights {
  std::vector<int> first;
  std::vector<std::vector<double>> weights;
};

AxisWeights Weights(int source, int out) {
  AxisWeights axis;
  const double step = double(source) / out;
  for (int i = 0; i < out; ++i) {
    const double from = i * step, to = (i + 1) * step;
    const int first = int(std::floor(from));
    std::vector<double> weights;
    for (int s = first; s < source && s < to; ++s) {
      weights.push_back(std::min<double>(s + 1, to) - std::max<double>(s, from));
    }
    axis.first.push_back(first);
    axis.weights.push_back(std::move(weights));
  }
  return axis;
}

}  // namespace

ThumbnailSize ThumbnailSizeFor(const IndexedPicture& picture, int most) {
  // At its shape: as wide as the picture, or wider where its lines need it.
  const double shape = double(picture.shape_width) / picture.shape_height;
  const double width = std::max<double>(picture.width, picture.height * shape);
  const double height = width / shape;
  const double scale = std::min(1.0, most / std::max(width, height));
  return {std::max(1, int(std::lround(width * scale))),
          std::max(1, int(std::lround(height * scale)))};
}

std::vector<uint8_t> ThumbnailPixels(const IndexedPicture& picture, ThumbnailSize size,
                                     std::optional<uint8_t> transparent) {
  const AxisWeights columns = Weights(picture.width, size.width);
  const AxisWeights rows = Weights(picture.height, size.height);
  const int channels = transparent ? 4 : 3;
  std::vector<uint8_t> out(size_t(size.width) * size.height * channels);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      // Colours weighted by area and opacity, so none bleeds from a transparent pixel.
      double sum[3] = {0, 0, 0}, opaque = 0, area = 0;
      for (size_t j = 0; j < rows.weights[y].size(); ++j) {
        const uint8_t* row = &picture.pixels[size_t(rows.first[y] + int(j)) * picture.width];
        for (size_t i = 0; i < columns.weights[x].size(); ++i) {
          const double w = rows.weights[y][j] * columns.weights[x][i];
          const uint8_t index = row[columns.first[x] + int(i)];
          area += w;
          if (transparent && index == *transparent) continue;
          const uint8_t* rgb = &picture.palette[3 * size_t{index}];
          for (int c = 0; c < 3; ++c) sum[c] += w * rgb[c];
          opaque += w;
        }
      }
      uint8_t* pixel = &out[(size_t(y) * size.width + x) * channels];
      for (int c = 0; c < 3; ++c) {
        pixel[c] = opaque > 0 ? uint8_t(std::lround(sum[c] / opaque)) : 0;
      }
      if (transparent) pixel[3] = uint8_t(std::lround(255 * opaque / area));
    }
  }
  return out;
}

bool WriteThumbnail(const IndexedPicture& picture, int most, std::optional<uint8_t> transparent,
                    const std::string& path, std::string* error) {
  const ThumbnailSize size = ThumbnailSizeFor(picture, most);
  const std::vector<uint8_t> pixels = ThumbnailPixels(picture, size, transparent);
  return transparent ? WriteRgbaPng(path, size.width, size.height, pixels.data(), error)
                     : WriteRgbPng(path, size.width, size.height, pixels.data(), error);
}

}  // namespace palomire
