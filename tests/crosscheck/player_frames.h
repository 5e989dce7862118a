#pragma once

#include <string>
#include <vector>

#include "decoded_frame.h"

// Our side of the comparison: the player on the recorder, frame by frame.
namespace palomire::crosscheck {

struct PlayerRun {
  int status = -1;
  std::string error_line;  // the player's one-line message, if it ended with one
  std::vector<DecodedFrame> frames;
};

// Plays `path` for two passes and keeps the picture and the DAC after every
// frame of the first pass and after the first frame of the second: the frame
// the ring frame makes, in the order a decoder that reads the whole file
// returns its frames. A run that ends early keeps the frames it showed.
// `any_size`: with --any-size.
PlayerRun PlayWithRecorder(const std::string& path, bool any_size = false);

}  // namespace palomire::crosscheck
