#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "png/transparent_key.h"

namespace palomire {

struct RecorderOptions {
  std::vector<std::string> args;              // FILE [SPEED], as the player reads them
  uint64_t passes = 1;                        // a key is pressed when the N-th pass has played
  std::optional<uint64_t> key_at;             // or when the clock reaches this tick
  std::optional<uint64_t> max_ticks;          // the run is stopped here
  std::optional<uint64_t> max_presentations;  // or after this many presentations
  uint64_t start_at = 1;                      // output begins with this frame
  std::optional<std::string> frames_dir;
  bool every_chunk = false;
  std::optional<std::string> trace_path;
  std::optional<std::string> gif_path;
  std::optional<std::string> webp_path;
  std::optional<std::string> video_path;
  uint64_t video_rate = 60;                   // frames a second
  std::vector<std::string> video_args;        // more options for ffmpeg
  int gif_width = 0, gif_height = 0;          // --scale; 0 x 0: the scanout's size
  std::optional<TransparentKey> transparent;  // for the GIF, the WebP and the frames
  bool realtime = false;
  bool any_size = false;  // pictures of every size, in a mode of their own size
  bool help = false;      // print the help and run nothing
  bool version = false;   // print the version and run nothing
};

// Either the options or, for a command line that does not fit, one line
// naming the option and what is wrong with it ("--passes 0: must be 1 or more").
std::variant<RecorderOptions, std::string> ParseRecorderOptions(
    const std::vector<std::string>& words);

inline constexpr int kMaxGifSide = 4096;
inline constexpr uint64_t kMaxVideoRate = 1000;  // the clock's own resolution

inline constexpr const char* kRecorderHelp =
    "Usage: palomire-record FILE [SPEED] [OPTIONS]\n"
    "       palomire-record --help | --version\n"
    "\n"
    "Plays a FLIC animation headless on a virtual clock, as fast as the machine\n"
    "allows, and writes what the screen shows: PNG frames, an animated GIF or WebP,\n"
    "a video, a trace.\n"
    "A key is pressed after the last pass; the command ends as the player does.\n"
    "\n"
    "  SPEED                  delay after every chunk in ms, as the player takes it\n"
    "  --passes N             press the key after pass N (default 1)\n"
    "  --key-at T             press the key at tick T (1 tick = 1 ms)\n"
    "  --max-ticks T          stop the run at tick T (status 0)\n"
    "  --max-presentations N  stop the run after N presentations (status 0)\n"
    "  --start-at FRAME       write nothing before frame FRAME (counted on over the\n"
    "                         passes: N + 1 is the second pass's first); frame files\n"
    "                         keep the numbers of a whole run\n"
    "  --frames DIR           every frame as an 8-bit indexed PNG, DIR/00001.png, ...;\n"
    "                         DIR must not hold frame files already\n"
    "  --every-chunk          with --frames: one PNG per presentation\n"
    "  --trace FILE           one JSON object per line: present, palette, key, exit\n"
    "  --gif OUT.gif          the passes as an animated GIF that loops forever\n"
    "  --webp OUT.webp        the passes as a lossless animated WebP, timed in ms\n"
    "  --video OUT            the passes as a video through the ffmpeg program:\n"
    "                         .mp4 (H.264), .webm (VP9), .mkv (FFV1, lossless)\n"
    "  --rate N               with --video: N frames a second (default 60)\n"
    "  --video-args ARGS      with --video: more ffmpeg options, split at spaces\n"
    "  --scale WxH            resize the GIF, WebP or video by nearest neighbour\n"
    "  --transparent INDEX    that palette index is transparent in the GIF, WebP and\n"
    "                         frames; auto: the one the first picture's corners hold\n"
    "  --realtime             play on the real clock instead\n"
    "  --any-size             play pictures of every size, not only 320x200 and\n"
    "                         320x400, in a video mode of the picture's own size\n"
    "  --help                 print this help and exit\n"
    "  --version              print the version and exit\n"
    "\n"
    "With a speed of 0 or less the clock stands still: only --passes and\n"
    "--max-presentations end such a run. Exit status: the player's; 1 when an\n"
    "output cannot be written; 2 for a bad command line, a DIR in use, --video\n"
    "without ffmpeg, or a --start-at past the last frame.\n"
    "See palomire-record(1).\n";

}  // namespace palomire
