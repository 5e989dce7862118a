#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
// makes the file smaller.
class GifWriter {
 public:
  GifWriter(std::string path, int width, int height);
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
  struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
  };
  bool Open(const std::array<uint8_t, 768>& palette);
  Rect ChangedRect(const uint8_t* pixels, const std::array<uint8_t, 768>& palette) const;
  bool Fail(std::string* error, const char* reason);
  void Discard();

  static int Output(GifFileType* gif, const uint8_t* bytes, int count);

  std::string path_;
  int width_, height_;
  std::unique_ptr<AtomicFile> file_;
  GifFileType* gif_ = nullptr;
  std::string write_error_;  // "PATH: reason" of the first failed write
  bool finished_ = false;
  std::array<uint8_t, 768> global_palette_{};
  // What a viewer shows after the frames so far.
  std::vector<uint8_t> canvas_;
  std::array<uint8_t, 768> canvas_palette_{};
  std::vector<uint8_t> opaque_, transparent_;  // the rectangle's rows, two ways
};

}  // namespace palomire
