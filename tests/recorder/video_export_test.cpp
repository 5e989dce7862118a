// palomire-record --video: the video read back by ffprobe and ffmpeg against
// the virtual clock and the player's screens at the sampled times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "recorder/gif_frames.h"
#include "recorder/steady_period.h"
#include "support/record_harness.h"
#include "support/shell_run.h"

namespace palomire::testing {
namespace {

const std::string kDemo = std::string(PALOMIRE_SOURCE_DIR) + "/samples/demo.fli";
const std::string kTall = std::string(PALOMIRE_SOURCE_DIR) + "/samples/tall.flc";

ShellRun RecordVideo(const std::string& arguments) {
  return RunShell(std::string(PALOMIRE_RECORD_BIN) + " " + arguments);
}

// The tick at which a run of `passes` passes of `file` ends (the key is seen).
uint64_t RunLength(const std::string& file, uint64_t passes) {
  RecorderOptions options;
  options.args = {file};
  options.passes = passes;
  const Recording run = Record(options);
  EXPECT_FALSE(run.events.empty());
  return run.events.empty() ? 0 : run.events.back().t;
}

struct Case {
  std::string name;
  std::string file;
  std::string container;
  int rate;
  uint64_t passes;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

class VideoLength : public ::testing::TestWithParam<Case> {};

// N passes last as long on the video as on the virtual clock, within a frame.
TEST_P(VideoLength, NPassesLastAsLongAsOnTheVirtualClock) {
  const Case& c = GetParam();
  TempDir dir;
  const std::string video = dir.File("out." + c.container);
  const ShellRun run = RecordVideo(c.file + " --passes " + std::to_string(c.passes) + " --video " +
                                   video + " --rate " + std::to_string(c.rate));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const ShellRun probe = RunShell(
      "ffprobe -v error -count_frames -select_streams v -show_entries "
      "stream=nb_read_frames,r_frame_rate,display_aspect_ratio -of default=nw=1 " +
      video);
  ASSERT_EQ(probe.status, 0) << probe.err;
  const std::string rate = "r_frame_rate=" + std::to_string(c.rate) + "/1\n";
  EXPECT_NE(probe.out.find(rate), std::string::npos) << probe.out;
  const size_t at = probe.out.find("nb_read_frames=");
  ASSERT_NE(at, std::string::npos) << probe.out;
  const double seconds = std::stod(probe.out.substr(at + 15)) / c.rate;
  const double clock = double(RunLength(c.file, c.passes)) / 1000;
  EXPECT_NEAR(seconds, clock, 1.0 / c.rate) << probe.out;
  // A player shows the DOS sizes at 4:3 (a container may round the shape of
  // 320x400 to whole display pixels, 533:400).
  EXPECT_TRUE(probe.out.find("display_aspect_ratio=4:3\n") != std::string::npos ||
              probe.out.find("display_aspect_ratio=533:400\n") != std::string::npos)
      << probe.out;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out." + c.container});
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoLength,
                         ::testing::Values(Case{"Mp4At60", kDemo, "mp4", 60, 2},
                                           Case{"WebmAt30", kTall, "webm", 30, 1},
                                           Case{"MkvAt25ThreePasses", kTall, "mkv", 25, 3}),
                         CaseName);

// A lossless .mkv holds at frame k exactly what the screen shows k / rate
// seconds into the loop: the player's last presentation by then.
TEST(VideoFrames, ALosslessMkvHoldsTheScreenAtEachFramesTime) {
  for (const auto& [file, rate] : {std::pair{kTall, 60}, std::pair{kDemo, 25}}) {
    SCOPED_TRACE(file);
    TempDir dir;
    const std::string video = dir.File("out.mkv"), raw = dir.File("frames.rgb");
    const ShellRun run =
        RecordVideo(file + " --video " + video + " --rate " + std::to_string(rate));
    ASSERT_EQ(run.status, 0) << run.err;
    const ShellRun decode =
        RunShell("ffmpeg -v error -i " + video + " -f rawvideo -pix_fmt rgb24 " + raw);
    ASSERT_EQ(decode.status, 0) << decode.err;
    std::ifstream in(raw, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());

    // The screens of passes 2 and 3 are those of one loop and its seam.
    const Period period = SteadyPeriod(file, {}, 320, file == kTall ? 400 : 200);
    const int width = 320, height = file == kTall ? 400 : 200;
    const size_t frame_bytes = size_t(width) * height * 3;
    ASSERT_EQ(bytes.size() % frame_bytes, 0u);
    const size_t frames = bytes.size() / frame_bytes;
    const uint64_t start = period.changes.front().tick;
    const uint64_t length = period.end - start;
    EXPECT_EQ(frames, (length * rate + 999) / 1000);
    size_t shown = 0;
    for (size_t k = 0; k < frames; ++k) {
      while (shown + 1 < period.changes.size() &&
             (period.changes[shown + 1].tick - start) * rate <= k * 1000) {
        ++shown;
      }
      const uint8_t* p = &bytes[k * frame_bytes];
      std::vector<uint32_t> rgb(size_t(width) * height);
      for (size_t i = 0; i < rgb.size(); ++i) {
        rgb[i] = uint32_t{p[3 * i]} << 16 | uint32_t{p[3 * i + 1]} << 8 | p[3 * i + 2];
      }
      ASSERT_TRUE(rgb == period.changes[shown].rgb) << "frame " << k;
    }
  }
}

// Without ffmpeg on the PATH: one line saying it is needed, status 2, and
// nothing played or written.
TEST(VideoErrors, WithoutFfmpegOneLineAndStatus2) {
  TempDir dir;
  const ShellRun run = RunShell("PATH=" + Quoted(dir.path()) + " " + PALOMIRE_RECORD_BIN + " " +
                                kDemo + " --video " + dir.File("out.mp4"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "palomire-record: --video needs the ffmpeg program, which is not installed\n");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// ffmpeg refusing what it is given: one line with its reason, status 1, no file.
TEST(VideoErrors, AnFfmpegFailureLeavesNoFile) {
  TempDir dir;
  const ShellRun run =
      RecordVideo(kDemo + " --video " + dir.File("out.mkv") + " --video-args '-c:v no-such-codec'");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("palomire-record: cannot write " + dir.File("out.mkv") + ": ffmpeg", 0),
            0u)
      << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace palomire::testing
