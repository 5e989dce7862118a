#pragma once

#include <string>
#include <vector>

#include "decoded_frame.h"

// The outside decoder: the system's ffmpeg, run on a file, its frames as raw
// pal8. Used by the tests only.
namespace palomire::crosscheck {

struct FfmpegRun {
  std::string failure;   // why ffmpeg could not be run at all; empty when it ran
  int status = -1;       // its exit status
  std::string messages;  // what it wrote on stderr (warnings and errors)
  std::vector<DecodedFrame> frames;
};

// Decodes `path`, an animation `width` pixels wide and `height` lines high,
// into every frame ffmpeg returns.
FfmpegRun DecodeWithFfmpeg(const std::string& path, int width, int height);

}  // namespace palomire::crosscheck
