// palomire-record --webp: the WebP decoded back with libwebp's demux API,
// frame by frame, against what the player presented over one period of its loop.
#include <gtest/gtest.h>

#include <filesystem>

#include "encode/flic_builder.h"
#include "recorder/steady_period.h"
#include "recorder/webp_frames.h"
#include "support/record_harness.h"
#include "support/shell_run.h"

namespace palomire::testing {
namespace {

const std::string kDemo = std::string(PALOMIRE_SOURCE_DIR) + "/samples/demo.fli";
const std::string kTall = std::string(PALOMIRE_SOURCE_DIR) + "/samples/tall.flc";

DecodedWebp RecordWebp(const TempDir& dir, const std::string& arguments) {
  const std::string webp = dir.File("out.webp");
  std::filesystem::remove(webp);
  const ShellRun run =
      RunShell(std::string(PALOMIRE_RECORD_BIN) + " " + arguments + " --webp " + webp);
  EXPECT_EQ(run.status, 0) << arguments << "\n" << run.err;
  std::string error;
  std::optional<DecodedWebp> decoded = DecodeWebp(webp, &error);
  EXPECT_TRUE(decoded) << error;
  return decoded.value_or(DecodedWebp{});
}

std::vector<uint32_t> Opaque(const std::vector<uint32_t>& rgb) {
  std::vector<uint32_t> argb(rgb.size());
  for (size_t i = 0; i < rgb.size(); ++i) argb[i] = 0xFF000000 | rgb[i];
  return argb;
}

struct Case {
  std::string name;
  std::string file;
  std::vector<std::string> player_args;
  std::string scale;  // "" for the stored size
  int width, height;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

class WebpExport : public ::testing::TestWithParam<Case> {};

// Files whose presentations are 20 ms or more apart: every change is a frame,
// with the colours of the player's screen, lasting to the millisecond as long
// as the player shows it; the loop is one period and plays forever.
TEST_P(WebpExport, EveryChangeIsAFrameWithItsColoursAndMilliseconds) {
  const Case& c = GetParam();
  std::string arguments = c.file;
  for (const std::string& a : c.player_args) arguments += " " + a;
  if (!c.scale.empty()) arguments += " --scale " + c.scale;
  const DecodedWebp webp = RecordWebp(TempDir(), arguments);
  const Period period = SteadyPeriod(c.file, c.player_args, c.width, c.height);
  EXPECT_EQ(webp.width, c.width);
  EXPECT_EQ(webp.height, c.height);
  EXPECT_EQ(webp.loop_count, 0);
  const std::vector<WebpFrame> frames = DistinctFrames(webp.frames);
  ASSERT_EQ(frames.size(), period.changes.size());
  const uint64_t start = period.changes.front().tick;
  for (size_t k = 0; k < frames.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    ASSERT_TRUE(frames[k].argb == Opaque(period.changes[k].rgb));
    const uint64_t next = k + 1 < period.changes.size() ? period.changes[k + 1].tick : period.end;
    EXPECT_EQ(uint64_t(frames[k].end_ms), next - start);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, WebpExport,
    ::testing::Values(Case{"Lines200", kDemo, {}, "", 320, 200},
                      Case{"Lines200At4To3", kDemo, {}, "640x480", 640, 480},
                      Case{"Lines400CyclingPalette", kTall, {}, "", 320, 400},
                      Case{"Lines400HalvedSpeed20", kTall, {"20"}, "160x200", 160, 200}),
    CaseName);

// At a speed of 1 ms the frames are a 50 Hz viewer's, as in the GIF, but each
// ends at its own millisecond: 20 ms apart, the last taking the rest.
TEST(WebpExportTiming, PresentationsCloserThan20MsAreMergedIntoTheLastOne) {
  FlicBuilder b(flic::kFlcMagic, 200);
  b.Speed(1);
  b.AddFrame().Chunk(flic::BLACK, {});
  for (int i = 1; i < 209; ++i) {
    b.AddFrame().Chunk(flic::COLOR_256, {1, 0, 0, 1, uint8_t(4 * i), uint8_t(12 * i), 200});
  }
  const TempFile file(b.Build());
  const DecodedWebp webp = RecordWebp(TempDir(), file.path());
  const Period period = SteadyPeriod(file.path(), {}, 320, 200);
  ASSERT_EQ(period.end - period.changes.front().tick, 210u);
  const std::vector<WebpFrame> frames = DistinctFrames(webp.frames);
  ASSERT_EQ(frames.size(), 10u);
  for (size_t k = 0; k < frames.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    EXPECT_EQ(frames[k].end_ms, k + 1 < frames.size() ? int(20 * (k + 1)) : 210);
    const size_t shown = k + 1 < frames.size() ? 20 * k + 19 : period.changes.size() - 1;
    ASSERT_TRUE(frames[k].argb == Opaque(period.changes[shown].rgb));
  }
}

// Two passes are the loop of one, twice, to the millisecond.
TEST(WebpExportTiming, TwoPassesAreOnePassTwice) {
  TempDir dir;
  const std::vector<WebpFrame> one = DistinctFrames(RecordWebp(dir, kTall).frames);
  const std::vector<WebpFrame> two = DistinctFrames(RecordWebp(dir, kTall + " --passes 2").frames);
  ASSERT_FALSE(one.empty());
  ASSERT_EQ(two.size(), 2 * one.size());
  for (size_t k = 0; k < two.size(); ++k) {
    const WebpFrame& expected = one[k % one.size()];
    ASSERT_TRUE(two[k].argb == expected.argb) << "frame " << k;
    const int offset = k < one.size() ? 0 : one.back().end_ms;
    EXPECT_EQ(two[k].end_ms, expected.end_ms + offset) << "frame " << k;
  }
}

}  // namespace
}  // namespace palomire::testing
