#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace palomire::testing {

// One frame of an animated WebP as libwebp's demuxing decoder shows it: the
// whole canvas as 0xAARRGGBB, and when it ends, in ms from the start.
struct WebpFrame {
  std::vector<uint32_t> argb;
  int end_ms = 0;
};

struct DecodedWebp {
  int width = 0, height = 0;
  int loop_count = -1;  // 0 loops forever
  std::vector<WebpFrame> frames;
};

// Decodes `path` with libwebp's demux API; nullopt, with the reason, when it cannot.
std::optional<DecodedWebp> DecodeWebp(const std::string& path, std::string* error);

// The frames with each run of equal pictures taken as one, ending with its last.
std::vector<WebpFrame> DistinctFrames(const std::vector<WebpFrame>& frames);

}  // namespace palomire::testing
