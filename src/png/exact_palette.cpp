#include "png/exact_palette.h"

#include <unordered_map>
#include <vector>

namespace palomire {

namespace {

constexpr int kEntries = 256;

uint32_t Rgb(const uint8_t* pixel) {
  return uint32_t(pixel[0]) << 16 | uint32_t(pixel[1]) << 8 | pixel[2];
}

std::string Position(size_t pixel, int width) {
  return std::string("(") + std::to_string(pixel % size_t(width)) + ", " +
         std::to_string(pixel / size_t(width)) + ")";
}

}  // namespace

std::optional<IndexedImage> ExactPalette(const PngPicture& picture,
                                         const std::array<uint8_t, 768>* previous,
                                         std::string* error) {
  const size_t count = size_t(picture.width) * size_t(picture.height);
  // The colours in the order they first appear; a pixel that is not opaque is
  // refused, named with how many others there are.
  std::unordered_map<uint32_t, int> index_of;
  std::vector<uint32_t> colours;
  size_t not_opaque = 0, first_not_opaque = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* pixel = &picture.pixels[4 * i];
    if (pixel[3] != 0xFF) {
      if (not_opaque++ == 0) first_not_opaque = i;
      continue;
    }
    if (index_of.emplace(Rgb(pixel), -1).second) colours.push_back(Rgb(pixel));
  }
  if (not_opaque > 0) {
    const uint8_t alpha = picture.pixels[4 * first_not_opaque + 3];
    *error = std::string(alpha == 0 ? "transparent" : "partly transparent") + " pixel at " +
             Position(first_not_opaque, picture.width) + " (alpha " + std::to_string(alpha) +
             " of 255)" +
             (not_opaque > 1 ? " and " + std::to_string(not_opaque - 1) + " more not opaque" : "") +
             "; a FLIC frame is opaque";
    return std::nullopt;
  }
  if (colours.size() > kEntries) {
    *error = std::to_string(colours.size()) + " colours (" + picture.kind +
             "), more than the 256 a FLIC frame holds; reduce them first, e.g. with ffmpeg "
             "-i IN -vf \"split[a][b];[a]palettegen[p];[b][p]paletteuse\" OUT%05d.png or "
             "ImageMagick's convert IN.png -colors 256 PNG8:OUT.png";
    return std::nullopt;
  }

  IndexedImage image;
  image.width = picture.width;
  image.height = picture.height;
  image.palette_entries = kEntries;
  if (previous != nullptr) image.palette = *previous;
  bool taken[kEntries] = {};
  // Colours the previous palette holds stay where they were.
  if (previous != nullptr) {
    for (int entry = 0; entry < kEntries; ++entry) {
      const auto found = index_of.find(Rgb(&image.palette[size_t(3 * entry)]));
      if (found == index_of.end() || found->second >= 0) continue;
      found->second = entry;
      taken[entry] = true;
    }
  }
  // The others in the entries left, first come first.
  int free = 0;
  for (const uint32_t colour : colours) {
    int& entry = index_of[colour];
    if (entry >= 0) continue;
    while (taken[free]) ++free;
    entry = free;
    taken[free] = true;
    image.palette[size_t(3 * free)] = uint8_t(colour >> 16);
    image.palette[size_t(3 * free + 1)] = uint8_t(colour >> 8);
    image.palette[size_t(3 * free + 2)] = uint8_t(colour);
  }
  image.pixels.resize(count);
  for (size_t i = 0; i < count; ++i)
    image.pixels[i] = uint8_t(index_of[Rgb(&picture.pixels[4 * i])]);
  image.warning = picture.warning;
  return image;
}

}  // namespace palomire
