// What the Node.js build of palomire-record (for the benchmarks) has no
// library or program for: PNG, GIF and WebP files and ffmpeg's videos (every
// read and write fails with one line saying so) and Linux's prctl (the
// real-time timer's wake-up slack, a hint).
#include "gif/gif_writer.h"
#include "png/png_io.h"
#include "video/ffmpeg_video.h"
#include "webp/webp_writer.h"

#include <utility>

namespace palomire {

namespace {

constexpr const char* kNoPng = "this build reads and writes no PNG files";
constexpr const char* kNoGif = "this build writes no GIF files";
constexpr const char* kNoWebp = "this build writes no WebP files";
constexpr const char* kNoVideo = "this build writes no videos";

}  // namespace

std::optional<IndexedImage> ReadIndexedPng(const std::string& /*path*/, std::string* error) {
  if (error != nullptr) *error = kNoPng;
  return std::nullopt;
}

bool WriteIndexedPng(const std::string& /*path*/, int /*width*/, int /*height*/,
                     const uint8_t* /*pixels*/, const std::array<uint8_t, 768>& /*palette_rgb8*/,
                     std::string* error, std::optional<uint8_t> /*transparent*/) {
  if (error != nullptr) *error = kNoPng;
  return false;
}

OrderedJobs::~OrderedJobs() = default;

GifWriter::GifWriter(std::string path, int width, int height, std::optional<uint8_t> key)
    : path_(std::move(path)), width_(width), height_(height), key_(key) {}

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

WebpWriter::WebpWriter(std::string path, int width, int height)
    : path_(std::move(path)), width_(width), height_(height) {}

WebpWriter::~WebpWriter() = default;

bool WebpWriter::AddFrame(const uint8_t* /*rgba*/, uint64_t /*start_ms*/, std::string* error) {
  if (error != nullptr) *error = kNoWebp;
  return false;
}

bool WebpWriter::Finish(uint64_t /*end_ms*/, std::string* error) {
  if (error != nullptr) *error = kNoWebp;
  return false;
}

bool FfmpegInstalled() {
  return false;
}

FfmpegVideo::FfmpegVideo(VideoSettings settings) : settings_(std::move(settings)) {}

FfmpegVideo::~FfmpegVideo() = default;

bool FfmpegVideo::Start(std::string* error) {
  if (error != nullptr) *error = kNoVideo;
  return false;
}

bool FfmpegVideo::AddFrame(const uint8_t* /*rgb*/, std::string* error) {
  if (error != nullptr) *error = kNoVideo;
  return false;
}

bool FfmpegVideo::Finish(std::string* error) {
  if (error != nullptr) *error = kNoVideo;
  return false;
}

}  // namespace palomire

extern "C" int prctl(int /*option*/, ...) {
  return 0;
}
