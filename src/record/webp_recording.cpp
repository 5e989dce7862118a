/*
 * Converts each finished animation frame from palette indices to RGBA and passes it to the WebP
 * writer. The writer is made with the first frame, when the scaled size is known, and Finish fails
 * if no frame came.
 */
#include "record/webp_recording.h"

#include "machine/vga_rgba.h"

namespace palomire {

WebpRecording::WebpRecording(std::string path, int width, int height,
                             std::optional<TransparentKey> key)
    : path_(std::move(path)), scaled_(width, height), key_(key) {}

WebpRecording::~WebpRecording() = default;

bool WebpRecording::AddFrame(const ScanoutImage& screen, uint64_t end_ms, std::string* error) {
  const uint8_t* pixels = scaled_.Scale(screen);
  const size_t count = size_t(scaled_.width()) * scaled_.height();
  if (!writer_) {
    // The key is settled once, from the first picture before scaling, and holds for every later
    // frame.
    if (key_) key_index_ = KeyIndexFor(*key_, screen.width, screen.height, screen.pixels.data());
    writer_ = std::make_unique<WebpWriter>(path_, scaled_.width(), scaled_.height());
    rgba_.resize(4 * count);
  }
  const std::array<uint8_t, 768> palette = DacToRgb8(screen.dac);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* rgb = &palette[3 * size_t{pixels[i]}];
    uint8_t* out = &rgba_[4 * i];
    out[0] = rgb[0];
    out[1] = rgb[1];
    out[2] = rgb[2];
    // The index is compared, not the colour, so another index of the same colour stays opaque.
    out[3] = key_index_ && pixels[i] == *key_index_ ? 0 : 255;
  }
  // The writer takes a frame's start, while callers give its end: ends of 70 and 140 make frames
  // starting at 0 and 70, and Finish gets 140.
  if (!writer_->AddFrame(rgba_.data(), written_ms_, error)) return false;
  written_ms_ = end_ms;
  return true;
}

bool WebpRecording::Finish(std::string* error) {
  if (!writer_) {
    if (error != nullptr) *error = "cannot write " + path_ + ": no frame to write";
    return false;
  }
  return writer_->Finish(written_ms_, error);
}

}  // namespace palomire
