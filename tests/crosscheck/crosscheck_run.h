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
// `any_size`: the player with --any-size.
BothRuns DecodeBoth(const std::vector<uint8_t>& file, const std::string& name,
                    bool any_size = false);

// A test name for a file name: letters and digits kept, the rest as '_'.
std::string TestName(const std::string& file_name);

// The header's width (0 taken as 320) and height, 320 and 200 when the file is
// too short to say.
int FileWidth(const std::vector<uint8_t>& file);
int FileHeight(const std::vector<uint8_t>& file);

}  // namespace palomire::crosscheck
