#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gif/gif_writer.h"
#include "png/transparent_key.h"
#include "record/animation_frames.h"
#include "record/scaled_indices.h"

namespace palomire {

// A recording's frames as an animated GIF that loops forever. Delays are
// written in hundredths of a second, each rounding error carried into the
// next delay, so the GIF's loop lasts as long as the recording's.
class GifRecording : public AnimationSink {
 public:
  // `width` x `height`: the GIF's size, the picture scaled to it by nearest
  // neighbour; 0 x 0 keeps the scanout's own size. `key`: the index whose
  // pixels are transparent, from the first frame when it is its corners'.
  GifRecording(std::string path, int width, int height,
               std::optional<TransparentKey> key = std::nullopt);
  ~GifRecording() override;

  bool AddFrame(const ScanoutImage& screen, uint64_t end_ms, std::string* error) override;
  bool Finish(std::string* error) override;

 private:
  std::string path_;
  ScaledIndices scaled_;
  std::optional<TransparentKey> key_;
  std::unique_ptr<GifWriter> writer_;
  uint64_t written_cs_ = 0;  // delays written so far
};

}  // namespace palomire
