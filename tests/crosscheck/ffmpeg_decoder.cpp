#include "ffmpeg_decoder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "support/temp_dir.h"

extern char** environ;

namespace palomire::crosscheck {

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `argv` with standard input from /dev/null and its output in files.
// Returns the exit status, or -1 with `failure` set.
int Run(const std::vector<std::string>& argv, const std::string& out_path,
        const std::string& err_path, std::string& failure) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (error != 0) {
    failure = error == ENOENT ? "ffmpeg is not installed (scripts/install-deps.sh installs it)"
                              : std::string("cannot start ffmpeg: ") + std::strerror(error);
    return -1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      failure = std::string("waitpid: ") + std::strerror(errno);
      return -1;
    }
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace

FfmpegRun DecodeWithFfmpeg(const std::string& path, int height) {
  FfmpegRun run;
  const testing::TempDir dir;
  const std::string out_path = dir.File("frames.pal8");
  const std::string err_path = dir.File("messages.txt");
  // Every frame the decoder returns, none repeated or dropped for a frame
  // rate; per frame 320 x height indices, then 256 palette entries of 4 bytes.
  run.status = Run({"ffmpeg", "-nostdin", "-hide_banner", "-v", "warning", "-i", path, "-fps_mode",
                    "passthrough", "-f", "rawvideo", "-pix_fmt", "pal8", "-"},
                   out_path, err_path, run.failure);
  if (!run.failure.empty()) return run;
  run.messages = ReadAll(err_path);

  const std::string raw = ReadAll(out_path);
  const size_t picture_bytes = size_t(320) * size_t(height);
  const size_t frame_bytes = picture_bytes + 1024;
  if (raw.size() % frame_bytes != 0) {
    run.failure = "ffmpeg wrote " + std::to_string(raw.size()) +
                  " bytes, not a whole number of 320x" + std::to_string(height) + " pal8 frames";
    return run;
  }
  for (size_t at = 0; at < raw.size(); at += frame_bytes) {
    DecodedFrame& frame = run.frames.emplace_back();
    frame.height = height;
    const auto* bytes = reinterpret_cast<const uint8_t*>(raw.data() + at);
    frame.pixels.assign(bytes, bytes + picture_bytes);
    // An entry is a native-endian 32-bit ARGB. COLOR_64 entries arrive widened
    // as (v << 2) | (v >> 4), COLOR_256 entries as stored: both come back to
    // the DAC's 6 bits by >> 2.
    for (size_t i = 0; i < 256; ++i) {
      uint32_t argb = 0;
      std::memcpy(&argb, bytes + picture_bytes + 4 * i, 4);
      frame.palette[3 * i] = uint8_t(argb >> 16) >> 2;
      frame.palette[3 * i + 1] = uint8_t(argb >> 8) >> 2;
      frame.palette[3 * i + 2] = uint8_t(argb) >> 2;
    }
  }
  return run;
}

}  // namespace palomire::crosscheck
