#pragma once

#include <cstdint>
#include <string>

struct WebPAnimEncoder;

// Animated WebP files through libwebp: the recorder's --webp output.
namespace palomire {

// Writes a lossless animated WebP that loops forever, one picture at a time,
// each shown from a time in milliseconds. libwebp's animation encoder stores
// only what changed between pictures. The file appears under its name only
// when Finish succeeds (an AtomicFile).
class WebpWriter {
 public:
  WebpWriter(std::string path, int width, int height);
  ~WebpWriter();
  WebpWriter(const WebpWriter&) = delete;
  WebpWriter& operator=(const WebpWriter&) = delete;

  // Appends width x height pixels of 8-bit red, green, blue and alpha, shown
  // from `start_ms` (no earlier than the picture before). False, with a
  // one-line reason in `error`, when the file cannot be written.
  bool AddFrame(const uint8_t* rgba, uint64_t start_ms, std::string* error);
  // The last picture ends at `end_ms`; writes the file and gives it its name.
  bool Finish(uint64_t end_ms, std::string* error);

  // The longest time a file's timestamps hold.
  static constexpr uint64_t kMaxTimeMs = INT32_MAX;

 private:
  bool Fail(std::string* error, const std::string& reason);

  std::string path_;
  int width_, height_;
  WebPAnimEncoder* encoder_ = nullptr;
  bool finished_ = false;
  int frames_ = 0;
};

}  // namespace palomire
