#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "record/scaled_indices.h"
#include "record/screen_timeline.h"
#include "video/ffmpeg_video.h"

namespace palomire {

// A recording's loop as a video at a constant rate: frame k shows what the
// screen shows k / rate seconds after the loop's start, as a display of that
// refresh rate would, and the video lasts as long as the loop, within a frame.
class VideoRecording : public ShownScreens {
 public:
  // `width` x `height` as GifRecording's; `settings` without its size.
  VideoRecording(VideoSettings settings, int width, int height);
  ~VideoRecording() override;

  bool Show(uint64_t tick, const ScanoutImage& screen, std::string* error) override;
  bool End(uint64_t tick, std::string* error) override;

 private:
  // Frames of the screen shown now, up to `tick`.
  bool SendUntil(uint64_t tick, std::string* error);

  VideoSettings settings_;
  ScaledIndices scaled_;
  std::unique_ptr<FfmpegVideo> video_;
  uint64_t first_tick_ = 0;
  uint64_t frames_ = 0;  // sent so far
  ScanoutImage current_;
  bool rgb_stale_ = true;
  std::vector<uint8_t> rgb_;
};

}  // namespace palomire
