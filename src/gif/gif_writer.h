#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gif/ordered_jobs.h"
#include "os/atomic_file.h"

struct GifFileType;

// Animated GIF files through giflib: the recorder's --gif output.
namespace palomire {

// Writes an animated GIF that loops forever, one picture at a time. The file
// appears under its name only when Finish succeeds (an AtomicFile): nothing
// is left if the writer is dropped or a signal ends the process first.
//
// The first picture's palette is the global colour table; a picture whose
// palette differs carries its own. Each later picture stores only the
// rectangle whose colours changed, with unchanged pixels transparent when that
// makes the file smaller. Pictures are coded on a few threads at once and
// written in order.
//
// With a key index, the pixels of that index are transparent in every
// picture. A pixel that turns transparent needs the picture before it cleared
// away, so each picture is held back until the next one shows whether it
// must be.
class GifWriter {
 public:
  GifWriter(std::string path, int width, int height, std::optional<uint8_t> key = std::nullopt);
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Appends width x height palette indices, with their 8-bit palette, shown
  // for `delay_cs` hundredths of a second (0 to 65535). False, with a
  // one-line reason in `error`, when the file cannot be written.
  bool AddFrame(const uint8_t* pixels, const std::array<uint8_t, 768>& palette, int delay_cs,
                std::string* error);
  // Ends the file and gives it its name. Needs at least one frame.
  bool Finish(std::string* error);

  static constexpr int kMaxDelay = 65535;

 private:
  struct Picture {
    std::vector<uint8_t> pixels;
    std::array<uint8_t, 768> palette{};
    int delay_cs = 0;
  };
  bool Open(const std::array<uint8_t, 768>& palette);
  // Codes `picture`, the one after it being `next` (null for the last).
  bool Send(const Picture& picture, const Picture* next);
  // Writes the coded pictures that are done; all of them when `all`.
  bool WriteDone(bool all);
  bool Fail(std::string* error, const char* reason);
  void Discard();

  static int Output(GifFileType* gif, const uint8_t* bytes, int count);

  std::string path_;
  int width_, height_;
  std::optional<uint8_t> key_;
  std::unique_ptr<AtomicFile> file_;
  GifFileType* gif_ = nullptr;
  std::string write_error_;  // "PATH: reason" of the first failed write
  bool encode_failed_ = false;
  bool finished_ = false;
  bool first_ = true;
  std::array<uint8_t, 768> global_palette_{};
  // What a viewer shows after the pictures sent so far, as 0xRRGGBB, or kClear.
  std::vector<uint32_t> shown_;
  std::vector<uint32_t> target_;  // the picture being sent, the same way
  std::optional<Picture> held_;
  std::unique_ptr<OrderedJobs> jobs_;
};

}  // namespace palomire
