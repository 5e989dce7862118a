#include "decoded_frame.h"

#include <cstdio>

#include "machine/vga_rgba.h"
#include "png/png_io.h"

namespace palomire::crosscheck {

namespace {

std::string PixelDifference(const DecodedFrame& ours, const DecodedFrame& ffmpeg) {
  if (ours.width != ffmpeg.width || ours.height != ffmpeg.height ||
      ours.pixels.size() != ffmpeg.pixels.size()) {
    return std::to_string(ours.width) + "x" + std::to_string(ours.height) + " here, " +
           std::to_string(ffmpeg.width) + "x" + std::to_string(ffmpeg.height) + " from ffmpeg";
  }
  size_t count = 0, first = 0;
  for (size_t i = 0; i < ours.pixels.size(); ++i) {
    if (ours.pixels[i] == ffmpeg.pixels[i]) continue;
    if (count++ == 0) first = i;
  }
  if (count == 0) return {};
  char text[160];
  std::snprintf(text, sizeof text,
                "%zu pixels differ, the first at x %zu line %zu: %d here, %d from ffmpeg", count,
                first % size_t(ours.width), first / size_t(ours.width), ours.pixels[first],
                ffmpeg.pixels[first]);
  return text;
}

std::string PaletteDifference(const DecodedFrame& ours, const DecodedFrame& ffmpeg) {
  for (size_t entry = 0; entry < 256; ++entry) {
    const uint8_t* a = &ours.palette[3 * entry];
    const uint8_t* b = &ffmpeg.palette[3 * entry];
    if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
    char text[160];
    std::snprintf(text, sizeof text,
                  "palette entry %zu is %d,%d,%d here and %d,%d,%d from ffmpeg (6-bit)", entry,
                  a[0], a[1], a[2], b[0], b[1], b[2]);
    return text;
  }
  return {};
}

}  // namespace

std::optional<Difference> FirstDifference(const std::vector<DecodedFrame>& ours,
                                          const std::vector<DecodedFrame>& ffmpeg) {
  const size_t common = std::min(ours.size(), ffmpeg.size());
  for (size_t i = 0; i < common; ++i) {
    std::string what = PixelDifference(ours[i], ffmpeg[i]);
    if (what.empty()) what = PaletteDifference(ours[i], ffmpeg[i]);
    if (!what.empty()) return Difference{i, "frame " + std::to_string(i + 1) + ": " + what};
  }
  if (ours.size() == ffmpeg.size()) return std::nullopt;
  return Difference{common, std::to_string(ours.size()) + " frames here, " +
                                std::to_string(ffmpeg.size()) + " from ffmpeg"};
}

bool WriteFramePngs(const std::vector<DecodedFrame>& frames, const std::string& dir,
                    const std::string& prefix) {
  for (size_t i = 0; i < frames.size(); ++i) {
    std::array<uint8_t, 768> palette{};
    for (size_t c = 0; c < palette.size(); ++c) palette[c] = WidenDac(frames[i].palette[c]);
    char name[32];
    std::snprintf(name, sizeof name, "-%05zu.png", i + 1);
    if (!WriteIndexedPng(dir + "/" + prefix + name, frames[i].width, frames[i].height,
                         frames[i].pixels.data(), palette, nullptr)) {
      return false;
    }
  }
  return true;
}

}  // namespace palomire::crosscheck
