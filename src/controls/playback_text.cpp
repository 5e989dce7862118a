/*
 * Builds the labels, the info line and the key messages from a PlaybackState alone. The longer
 * texts are put together from the shorter ones, and speed names come from SpeedName. Nothing is
 * stored between calls.
 */
#include "controls/playback_text.h"

#include <algorithm>

#include "flic/chunk_kinds.h"

namespace palomire {

namespace {

// "DELTA_FLC", or "type N" for a type the dispatch does not know.
std::string TypeName(uint16_t type) {
  const char* name = ChunkTypeName(type);
  return name != nullptr ? name : "type " + std::to_string(type);
}

}  // namespace

std::string FrameLabel(const PlaybackState& state) {
  return "frame " + std::to_string(state.frame) + "/" + std::to_string(state.frame_count);
}

std::string FileLabel(const PlaybackState& state) {
  // Sizes 0 and 1 both mean there is no list to show a place in.
  if (state.list_size < 2) return state.file;
  return state.file + " " + std::to_string(state.list_position) + "/" +
         std::to_string(state.list_size);
}

std::string InfoLine(const PlaybackState& state) {
  std::string line =
      FileLabel(state) + "  " + FrameLabel(state) + "  pass " + std::to_string(state.pass);
  line += "  chunk " + std::to_string(state.chunk);
  // Chunk 0 means nothing was presented in the frame yet, so there is no type to name.
  if (state.chunk > 0) line += " " + TypeName(state.chunk_type);
  line += "  ";
  line += SpeedName(state.speed_step);
  line += "  t " + std::to_string(state.ticks) + " ms";
  if (state.paused) line += "  paused";
  return line;
}

std::string KeyMessageText(ControlAction action, const PlaybackState& state) {
  const std::string frame =
      "Frame " + std::to_string(state.frame) + "/" + std::to_string(state.frame_count);
  switch (action) {
    case ControlAction::kTogglePause:
      // The state is the one after the key, so paused here means the key has just paused playback.
      return state.paused ? "Paused" : "Playing";
    case ControlAction::kFrameForward:
    case ControlAction::kFrameBack:
    case ControlAction::kSeekForward:
    case ControlAction::kSeekBack:
      return frame;
    case ControlAction::kChunkForward:
    case ControlAction::kChunkBack:
      return frame + " chunk " + std::to_string(state.chunk) +
             (state.chunk > 0 ? " " + TypeName(state.chunk_type) : "");
    case ControlAction::kRestart:
      return "Restart";
    case ControlAction::kFaster:
    case ControlAction::kSlower:
    case ControlAction::kNormalSpeed:
      return std::string("Speed ") + SpeedName(state.speed_step);
    case ControlAction::kNextFile:
    case ControlAction::kPreviousFile:
      // A file played alone has position and size 0, which would read "File 0/0"; raised to 1,
      // they give "File 1/1 demo.fli".
      return "File " + std::to_string(std::max(state.list_position, 1)) + "/" +
             std::to_string(std::max(state.list_size, 1)) + " " + state.file;
    case ControlAction::kToggleInfo:
    case ControlAction::kQuit:
    case ControlAction::kNone:
      return "";
  }
  // Reached only by a value that is none of the enumerators above.
  return "";
}

}  // namespace palomire
