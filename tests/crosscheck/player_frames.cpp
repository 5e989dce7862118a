#include "player_frames.h"

#include <fstream>

#include "support/record_harness.h"

namespace palomire::crosscheck {

namespace {

// The header's frame count: the frames of one pass.
size_t FramesPerPass(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  uint8_t header[8] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  return size_t(header[6] | header[7] << 8);
}

}  // namespace

PlayerRun PlayWithRecorder(const std::string& path, bool any_size) {
  RecorderOptions options;
  options.args = {path};
  options.any_size = any_size;
  options.passes = 2;
  const testing::Recording recording = testing::Record(std::move(options));
  PlayerRun run;
  run.status = recording.status;
  run.error_line = recording.ErrorLine();
  const size_t wanted = FramesPerPass(path) + 1;
  for (const ScanoutImage& picture : recording.pictures) {
    if (run.frames.size() == wanted) break;
    DecodedFrame& frame = run.frames.emplace_back();
    frame.width = picture.width;
    frame.height = picture.height;
    frame.pixels.assign(picture.pixels.begin(),
                        picture.pixels.begin() + size_t(picture.width) * size_t(picture.height));
    frame.palette = picture.dac;
  }
  return run;
}

}  // namespace palomire::crosscheck
