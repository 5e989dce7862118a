#pragma once

#include <string>
#include <vector>

#include "ffmpeg_decoder.h"
#include "player_frames.h"

// One file through both decoders.
namespace palomire::crosscheck {

struct BothRuns {
  FfmpegRun ffmpeg;
  PlayerRun ours;
};

// Writes `file` as `name` in a temporary directory and decodes it with ffmpeg
// and with the player. With PALOMIRE_CROSSCHECK_FRAMES=DIR set, both sides'
// frames are also written there as NAME-ours-00001.png, NAME-ffmpeg-00001.png, ...
BothRuns DecodeBoth(const std::vector<uint8_t>& file, const std::string& name);

// A test name for a file name: letters and digits kept, the rest as '_'.
std::string TestName(const std::string& file_name);

// The header's height, 200 when the file is too short to say.
int FileHeight(const std::vector<uint8_t>& file);

}  // namespace palomire::crosscheck
