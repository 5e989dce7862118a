#include "controls/playback_text.h"

#include "flic/chunk_kinds.h"

namespace palomire {

std::string FrameLabel(const PlaybackState& state) {
  return "frame " + std::to_string(state.frame) + "/" + std::to_string(state.frame_count);
}

std::string InfoLine(const PlaybackState& state) {
  std::string line = state.file + "  " + FrameLabel(state) + "  pass " + std::to_string(state.pass);
  line += "  chunk " + std::to_string(state.chunk);
  if (state.chunk > 0) {
    const char* name = ChunkTypeName(state.chunk_type);
    line += " ";
    line += name != nullptr ? name : "type " + std::to_string(state.chunk_type);
  }
  line += "  ";
  line += SpeedName(state.speed_step);
  line += "  t " + std::to_string(state.ticks) + " ms";
  if (state.paused) line += "  paused";
  return line;
}

}  // namespace palomire
