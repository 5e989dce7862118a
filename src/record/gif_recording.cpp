/*
 * Turns frames with end times in milliseconds into GIF frames with delays in hundredths of a
 * second. AddFrame scales each screen and creates the writer at the first one, since the size
 * (with 0 x 0 asked for) and a corner key both depend on it.
 */
#include "record/gif_recording.h"

#include "machine/vga_rgba.h"

namespace palomire {

namespace {

// Milliseconds to hundredths of a second, to the nearest.
uint64_t Centiseconds(uint64_t ms) {
  return (ms + 5) / 10;
}

}  // namespace

GifRecording::GifRecording(std::string path, int width, int height,
                           std::optional<TransparentKey> key)
    : path_(std::move(path)), scaled_(width, height), key_(key) {}

GifRecording::~GifRecording() = default;

bool GifRecording::AddFrame(const ScanoutImage& screen, uint64_t end_ms, std::string* error) {
  const uint8_t* pixels = scaled_.Scale(screen);
  if (!writer_) {
    std::optional<uint8_t> key;
    // The corners are read from the scanout before scaling.
    if (key_) key = KeyIndexFor(*key_, screen.width, screen.height, screen.pixels.data());
    writer_ = std::make_unique<GifWriter>(path_, scaled_.width(), scaled_.height(), key);
  }
  const std::array<uint8_t, 768> palette = DacToRgb8(screen.dac);

  const uint64_t end_cs = Centiseconds(end_ms);
  // Rounding the running end, not each delay, keeps errors from adding up: ends of 25, 50 and 75
  // ms round to 3, 5 and 8, so the delays are 3, 2 and 3.
  uint64_t delay = end_cs - written_cs_;
  // Longer than one delay can say: the same picture again for the rest.
  while (delay > uint64_t{GifWriter::kMaxDelay}) {
    if (!writer_->AddFrame(pixels, palette, GifWriter::kMaxDelay, error)) return false;
    delay -= GifWriter::kMaxDelay;
  }
  if (!writer_->AddFrame(pixels, palette, int(delay), error)) return false;
  written_cs_ = end_cs;
  return true;
}

bool GifRecording::Finish(std::string* error) {
  if (!writer_) {
    if (error != nullptr) *error = "cannot write " + path_ + ": no frame to write";
    return false;
  }
  return writer_->Finish(error);
}

}  // namespace palomire
