#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace palomire {

struct RecorderOptions {
  std::vector<std::string> args;      // FILE [SPEED], as the player reads them
  uint64_t passes = 1;                // a key is pressed when the N-th pass has played
  std::optional<uint64_t> key_at;     // or when the clock reaches this tick
  std::optional<uint64_t> max_ticks;  // the run is stopped here
  std::optional<std::string> frames_dir;
  bool every_chunk = false;
  std::optional<std::string> trace_path;
  bool realtime = false;
};

// Either the options or the one usage line to print.
std::variant<RecorderOptions, std::string> ParseRecorderOptions(
    const std::vector<std::string>& words);

inline constexpr const char* kRecorderUsage =
    "usage: palomire-record FILE [SPEED] [--passes N] [--key-at T] [--frames DIR] "
    "[--every-chunk] [--trace FILE] [--realtime] [--max-ticks T]";

}  // namespace palomire
