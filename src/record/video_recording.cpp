/*
 * Samples a sequence of timed screens at a constant frame rate and feeds the result to ffmpeg as
 * RGB. A screen is only stored when it arrives; its frames are sent once the next Show or End
 * tells how long it stayed. The first Show fixes the video's size, aspect and starting tick.
 */
#include "record/video_recording.h"

#include "machine/screen_shape.h"
#include "machine/vga_rgba.h"

namespace palomire {

VideoRecording::VideoRecording(VideoSettings settings, int width, int height)
    : settings_(std::move(settings)), scaled_(width, height) {}

VideoRecording::~VideoRecording() = default;

bool VideoRecording::Show(uint64_t tick, const ScanoutImage& screen, std::string* error) {
  if (!video_) {
    first_tick_ = tick;
    // The scaled pixels are not used here; the call is needed because a 0 x 0 size is settled only
    // by the first screen.
    scaled_.Scale(screen);  // learns the size
    settings_.width = scaled_.width();
    settings_.height = scaled_.height();
    const PictureShape shape = ShapeOnScreen(screen.width, screen.height, screen.square_pixels);
    settings_.aspect_w = shape.width;
    settings_.aspect_h = shape.height;
    video_ = std::make_unique<FfmpegVideo>(settings_);
    if (!video_->Start(error)) return false;
    rgb_.resize(size_t(settings_.width) * settings_.height * 3);
  } else if (!SendUntil(tick, error)) {
    return false;
  }
  CopyScreen(current_, screen);
  // Conversion waits until a frame is due, so a screen replaced before then costs only the copy.
  rgb_stale_ = true;
  return true;
}

bool VideoRecording::End(uint64_t tick, std::string* error) {
  if (!video_) {
    if (error != nullptr) *error = "cannot write " + settings_.path + ": no frame to write";
    return false;
  }
  return SendUntil(tick, error) && video_->Finish(error);
}

bool VideoRecording::SendUntil(uint64_t tick, std::string* error) {
  // Frame k is due at first_tick_ + k * 1000 / rate: those before `tick`.
  const uint64_t span = (tick - first_tick_) * uint64_t(settings_.rate);
  // Whole-number arithmetic keeps rounding errors from adding up. At 60 frames a second and 17
  // ticks, span is 1020, so frames 0 and 1 are sent. A frame due exactly at `tick` is left for the
  // next screen.
  while (frames_ * 1000 < span) {
    if (rgb_stale_) {
      const uint8_t* pixels = scaled_.Scale(current_);
      const std::array<uint8_t, 768> palette = DacToRgb8(current_.dac);
      const size_t count = size_t(settings_.width) * settings_.height;
      for (size_t i = 0; i < count; ++i) {
        const uint8_t* rgb = &palette[3 * size_t{pixels[i]}];
        rgb_[3 * i] = rgb[0];
        rgb_[3 * i + 1] = rgb[1];
        rgb_[3 * i + 2] = rgb[2];
      }
      rgb_stale_ = false;
    }
    if (!video_->AddFrame(rgb_.data(), error)) return false;
    ++frames_;
  }
  return true;
}

}  // namespace palomire
