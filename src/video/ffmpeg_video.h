#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os/atomic_file.h"

// Video files through the ffmpeg program: the recorder's --video output.
namespace palomire {

// The containers a video is written in, by the output's name, each with the
// codec and options usually chosen for it.
enum class VideoContainer { kMp4, kWebm, kMkv };
// By the name's extension (.mp4, .webm, .mkv, any case); nullopt otherwise.
std::optional<VideoContainer> VideoContainerFor(const std::string& path);

// Whether an `ffmpeg` program is on the PATH.
bool FfmpegInstalled();

// What the ffmpeg program is asked to write.
struct VideoSettings {
  std::string path;
  VideoContainer container = VideoContainer::kMp4;
  int width = 0, height = 0;            // of the frames given
  int rate = 60;                        // frames a second
  int aspect_w = 4, aspect_h = 3;       // the shape a player shows the frames in
  std::vector<std::string> extra_args;  // more options, after ours
};

// The arguments of the ffmpeg command that reads RGB frames on its standard
// input and writes them to `output`.
std::vector<std::string> FfmpegArguments(const VideoSettings& settings, const std::string& output);

// A video being written by an ffmpeg process that reads raw RGB frames from a
// pipe: no ffmpeg library is linked. The file appears under its name only
// when Finish succeeds: ffmpeg writes a temporary file beside it (an
// AtomicFile), renamed when ffmpeg has ended well.
class FfmpegVideo {
 public:
  explicit FfmpegVideo(VideoSettings settings);
  ~FfmpegVideo();  // stops an unfinished ffmpeg; its file goes
  FfmpegVideo(const FfmpegVideo&) = delete;
  FfmpegVideo& operator=(const FfmpegVideo&) = delete;

  // Starts ffmpeg. False, with a one-line reason, when it cannot be started.
  bool Start(std::string* error);
  // One frame of width x height pixels of 8-bit red, green and blue.
  bool AddFrame(const uint8_t* rgb, std::string* error);
  // Ends the input, waits for ffmpeg and names the file.
  bool Finish(std::string* error);

 private:
  bool Fail(std::string* error, const std::string& reason);
  // Waits for ffmpeg; its last line of errors when it did not end well.
  bool Wait(std::string* why);

  VideoSettings settings_;
  std::unique_ptr<AtomicFile> file_;
  pid_t pid_ = -1;
  int pipe_ = -1;      // ffmpeg's standard input
  int messages_ = -1;  // a temporary file holding its standard error
};

}  // namespace palomire
