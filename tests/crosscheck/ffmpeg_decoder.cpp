#include "ffmpeg_decoder.h"

#include <chrono>
#include <cstring>
#include <optional>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace palomire::crosscheck {

namespace {

// Longer than any file of the cross-check takes, short of a hung test.
constexpr std::chrono::seconds kFfmpegDeadline{120};

// Runs `argv` with standard input from /dev/null and its output in files.
// Returns the exit status, or -1 with `failure` set.
int Run(const std::vector<std::string>& argv, const std::string& out_path,
        const std::string& err_path, std::string& failure) {
  testing::Child::Options options;
  options.argv = argv;
  options.stdout_path = out_path;
  options.stderr_path = err_path;
  testing::Child child(options);
  const std::optional<int> status = child.Wait(kFfmpegDeadline);
  if (!status) {
    failure = "ffmpeg did not finish within " + std::to_string(kFfmpegDeadline.count()) + " s";
    return -1;
  }
  // What the child exits with when the program cannot be started.
  if (*status == 127) {
    failure = "ffmpeg is not installed (scripts/install-deps.sh installs it)";
    return -1;
  }
  return *status;
}

}  // namespace

FfmpegRun DecodeWithFfmpeg(const std::string& path, int width, int height) {
  FfmpegRun run;
  const testing::TempDir dir;
  const std::string out_path = dir.File("frames.pal8");
  const std::string err_path = dir.File("messages.txt");
  // Every frame the decoder returns, none repeated or dropped for a frame
  // rate; per frame width x height indices, then 256 palette entries of 4 bytes.
  run.status = Run({"ffmpeg", "-nostdin", "-hide_banner", "-v", "warning", "-i", path, "-fps_mode",
                    "passthrough", "-f", "rawvideo", "-pix_fmt", "pal8", "-"},
                   out_path, err_path, run.failure);
  if (!run.failure.empty()) return run;
  run.messages = testing::ReadFile(err_path);
  // The raw output's note on its bitrate, which very small pictures set off,
  // says nothing of the decoding.
  const std::string bitrate_note =
      "The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s\n";
  if (const size_t at = run.messages.find(bitrate_note); at != std::string::npos) {
    run.messages.erase(at, bitrate_note.size());
  }

  const std::string raw = testing::ReadFile(out_path);
  const size_t picture_bytes = size_t(width) * size_t(height);
  const size_t frame_bytes = picture_bytes + 1024;
  if (raw.size() % frame_bytes != 0) {
    run.failure = "ffmpeg wrote " + std::to_string(raw.size()) + " bytes, not a whole number of " +
                  std::to_string(width) + "x" + std::to_string(height) + " pal8 frames";
    return run;
  }
  for (size_t at = 0; at < raw.size(); at += frame_bytes) {
    DecodedFrame& frame = run.frames.emplace_back();
    frame.width = width;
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
