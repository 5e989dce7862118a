// What the Node.js build of palomire-record (for the benchmarks) has no
// library for: PNG and GIF files (every read and write fails with one line
// saying so) and Linux's prctl (the real-time timer's wake-up slack, a hint).
#include "gif/gif_writer.h"
#include "png/png_io.h"

#include <utility>

namespace palomire {

namespace {

constexpr const char* kNoPng = "this build reads and writes no PNG files";
constexpr const char* kNoGif = "this build writes no GIF files";

}  // namespace

std::optional<IndexedImage> ReadIndexedPng(const std::string& /*path*/, std::string* error) {
  if (error != nullptr) *error = kNoPng;
  return std::nullopt;
}

bool WriteIndexedPng(const std::string& /*path*/, int /*width*/, int /*height*/,
                     const uint8_t* /*pixels*/, const std::array<uint8_t, 768>& /*palette_rgb8*/,
                     std::string* error) {
  if (error != nullptr) *error = kNoPng;
  return false;
}

GifWriter::GifWriter(std::string path, int width, int height)
    : path_(std::move(path)), width_(width), height_(height) {}

GifWriter::~GifWriter() = default;

bool GifWriter::AddFrame(const uint8_t* /*pixels*/, const std::array<uint8_t, 768>& /*palette*/,
                         int /*delay_cs*/, std::string* error) {
  if (error != nullptr) *error = kNoGif;
  return false;
}

bool GifWriter::Finish(std::string* error) {
  if (error != nullptr) *error = kNoGif;
  return false;
}

}  // namespace palomire

extern "C" int prctl(int /*option*/, ...) {
  return 0;
}
