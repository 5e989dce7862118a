#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "png/transparent_key.h"
#include "record/animation_frames.h"
#include "record/scaled_indices.h"
#include "webp/webp_writer.h"

namespace palomire {

// A recording's frames as a lossless animated WebP that loops forever, each
// frame from its own millisecond: the colours as the PNG frames have them,
// the loop as long as the recording's.
class WebpRecording : public AnimationSink {
 public:
  // As GifRecording's.
  WebpRecording(std::string path, int width, int height,
                std::optional<TransparentKey> key = std::nullopt);
  ~WebpRecording() override;

  bool AddFrame(const ScanoutImage& screen, uint64_t end_ms, std::string* error) override;
  bool Finish(std::string* error) override;

 private:
  std::string path_;
  ScaledIndices scaled_;
  std::optional<TransparentKey> key_;
  std::optional<uint8_t> key_index_;
  std::unique_ptr<WebpWriter> writer_;
  uint64_t written_ms_ = 0;  // where the next frame starts
  std::vector<uint8_t> rgba_;
};

}  // namespace palomire
