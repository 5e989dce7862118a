#include <algorithm>
#include <cctype>

#include "video/ffmpeg_video.h"

namespace palomire {

namespace {

std::string LowerExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return extension;
}

}  // namespace

std::optional<VideoContainer> VideoContainerFor(const std::string& path) {
  const std::string extension = LowerExtension(path);
  if (extension == "mp4") return VideoContainer::kMp4;
  if (extension == "webm") return VideoContainer::kWebm;
  if (extension == "mkv") return VideoContainer::kMkv;
  return std::nullopt;
}

std::vector<std::string> FfmpegArguments(const VideoSettings& s, const std::string& output) {
  std::vector<std::string> args = {"ffmpeg",
                                   "-nostdin",
                                   "-hide_banner",
                                   "-loglevel",
                                   "error",
                                   "-f",
                                   "rawvideo",
                                   "-pix_fmt",
                                   "rgb24",
                                   "-video_size",
                                   std::to_string(s.width) + "x" + std::to_string(s.height),
                                   "-framerate",
                                   std::to_string(s.rate),
                                   "-i",
                                   "pipe:0"};
  // 4:2:0 chroma needs even sides: an odd one gets a black line more.
  const bool odd = s.width % 2 != 0 || s.height % 2 != 0;
  switch (s.container) {
    case VideoContainer::kMp4:
      args.insert(args.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-crf", "18", "-movflags",
                               "+faststart", "-f", "mp4"});
      break;
    case VideoContainer::kWebm:
      args.insert(args.end(), {"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-crf", "30", "-b:v",
                               "0", "-row-mt", "1", "-f", "webm"});
      break;
    case VideoContainer::kMkv:  // lossless: every pixel as recorded
      args.insert(args.end(),
                  {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-f", "matroska"});
      break;
  }
  if (odd && s.container != VideoContainer::kMkv) {
    args.insert(args.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2"});
  }
  args.insert(args.end(),
              {"-aspect", std::to_string(s.aspect_w) + ":" + std::to_string(s.aspect_h)});
  args.insert(args.end(), s.extra_args.begin(), s.extra_args.end());
  args.insert(args.end(), {"-y", output});
  return args;
}

}  // namespace palomire
