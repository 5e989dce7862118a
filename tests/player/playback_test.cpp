// Playback on virtual time: what is presented when, keys, passes, and the way out.
#include <gtest/gtest.h>

#include "player/fatal_error.h"
#include "player_fixtures.h"
#include "support/record_harness.h"

namespace palomire::testing {
namespace {

std::vector<uint64_t> PresentTimes(const Recording& r) {
  std::vector<uint64_t> times;
  for (const TraceEvent& e : r.Presents()) times.push_back(e.t);
  return times;
}

uint64_t ExitTime(const Recording& r) {
  return r.events.back().t;
}

void ExpectTimerRestored(const Recording& r) {
  EXPECT_EQ(r.pit_period_after, 65536u) << "the BIOS rate is back";
  EXPECT_EQ(r.timer_vector_after, r.bios_timer_vector) << "vector 08h is the BIOS handler again";
}

TEST(Playback, EveryChunkIsWaitedForAndPresentedThenThePassEndsWithOneMoreWait) {
  const Recording r = RecordBytes(BlackFrames(2, 2, 10).Build());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(PresentTimes(r), (std::vector<uint64_t>{10, 20, 30, 40}));
  ASSERT_EQ(r.events.back().kind, TraceEvent::kExit);
  EXPECT_EQ(ExitTime(r), 50u);
  const auto presents = r.Presents();
  EXPECT_EQ(presents[3].pass, 1);
  EXPECT_EQ(presents[3].frame, 2);
  EXPECT_EQ(presents[3].chunk, 2);
  EXPECT_EQ(presents[3].type, flic::BLACK);
  EXPECT_TRUE(r.key_still_waiting) << "the key is left for whatever runs next";
  ExpectTimerRestored(r);
}

TEST(Playback, TheNextPassStartsCountingAfterTheEndOfPassWait) {
  const Recording r = RecordBytes(BlackFrames(1, 2, 10).Build(), {}, 2);
  EXPECT_EQ(PresentTimes(r), (std::vector<uint64_t>{10, 20, 40, 50}));
  EXPECT_EQ(r.Presents()[2].pass, 2);
  EXPECT_EQ(ExitTime(r), 60u);
}

struct PacingCase {
  const char* name;
  uint16_t magic;
  int32_t header_speed;
  std::vector<std::string> args;
  uint64_t first_present;
};

class Pacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(Pacing, SpeedComesFromHeaderOrArgument) {
  const PacingCase& c = GetParam();
  const Recording r = RecordBytes(BlackFrames(1, 1, c.header_speed, c.magic).Build(), c.args);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.Presents().size(), 1u);
  EXPECT_EQ(r.Presents()[0].t, c.first_present);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pacing,
    ::testing::Values(PacingCase{"FlcHeader", flic::kFlcMagic, 7, {}, 7},
                      PacingCase{"FliHeaderTimes14", flic::kFliMagic, 5, {}, 70},
                      PacingCase{"FlcArgument", flic::kFlcMagic, 7, {"5"}, 5},
                      PacingCase{"FliArgumentTimes14", flic::kFliMagic, 7, {"5"}, 70},
                      PacingCase{"FlcHexArgument", flic::kFlcMagic, 7, {"$1F"}, 31},
                      PacingCase{"FliHexArgument", flic::kFliMagic, 7, {"$1F"}, 434},
                      PacingCase{"LettersMeanNoWait", flic::kFlcMagic, 7, {"fast"}, 0},
                      PacingCase{"DigitsThenLetter", flic::kFlcMagic, 7, {"12x"}, 0},
                      PacingCase{"NegativeMeansNoWait", flic::kFlcMagic, 7, {"-5"}, 0},
                      PacingCase{"ThreeArgumentsIgnoreTheSpeed", flic::kFlcMagic, 7, {"5", "x"}, 7},
                      PacingCase{"NegativeHeaderSpeed", flic::kFlcMagic, -3, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Playback, AFrameWithoutChunksIsNotWaitedForButStillPictured) {
  FlicBuilder b = BlackFrames(1, 1, 10);
  b.AddFrame();  // no chunks
  b.frames()[1].chunks.clear();
  b.AddFrame().Chunk(flic::BLACK, {});
  const Recording r = RecordBytes(b.Build());
  EXPECT_EQ(PresentTimes(r), (std::vector<uint64_t>{10, 20}));
  EXPECT_EQ(r.pictures.size(), 3u) << "one picture per frame, empty frames included";
}

TEST(Playback, FrameCountZeroShowsBlackAndEachPassIsOneWait) {
  FlicBuilder b(flic::kFlcMagic, 200);
  b.Speed(10);
  const Recording r = RecordBytes(b.Build(), {}, 3);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.Presents().empty());
  EXPECT_EQ(ExitTime(r), 30u);
}

TEST(Playback, AKeyInTheMiddleOfAFrameEndsAfterThatFrameAndOneMoreWait) {
  TempFile file(BlackFrames(2, 4, 10).Build());
  RecorderOptions options;
  options.args = {file.path()};
  options.passes = 100;
  options.key_at = 15;
  const Recording r = Record(options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(PresentTimes(r), (std::vector<uint64_t>{10, 20, 30, 40})) << "frame 2 is never played";
  EXPECT_EQ(ExitTime(r), 50u);
  EXPECT_TRUE(r.key_still_waiting);
}

TEST(Playback, ThePaletteChangesBeforeTheWaitThatFollowsItsChunk) {
  FlicBuilder b(flic::kFlcMagic, 200);
  b.Speed(10);
  b.AddFrame()
      .Chunk(flic::COLOR_256, OneColour(0, 255, 0, 0))
      .Chunk(flic::BLACK, {})
      .Chunk(flic::PSTAMP, {1, 2, 3, 4});
  const Recording r = RecordBytes(b.Build());
  ASSERT_GE(r.events.size(), 5u);
  EXPECT_EQ(r.events[0].kind, TraceEvent::kPalette);
  EXPECT_EQ(r.events[0].t, 0u);
  EXPECT_EQ(PresentTimes(r), (std::vector<uint64_t>{10, 20, 30}));
  ASSERT_EQ(r.pictures.size(), 1u);
  EXPECT_EQ(r.pictures[0].dac[0], 63);
  EXPECT_EQ(r.pictures[0].pixels[0], 0);
}

TEST(Playback, MaxTicksEndsALongWaitLikeClosingTheWindow) {
  TempFile file(BlackFrames(1, 1, 60000).Build());
  RecorderOptions options;
  options.args = {file.path()};
  options.max_ticks = 100;
  const Recording r = Record(options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ExitTime(r), 100u);
  EXPECT_TRUE(r.Presents().empty());
  ExpectTimerRestored(r);
}

TEST(Playback, UsageScreenWithoutArguments) {
  const Recording r = Record(RecorderOptions{});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0].text, "MCGA + Tweaked mode 320x400x256 Flic player V0.95 beta");
  EXPECT_EQ(r.lines[2].text, "");
  EXPECT_EQ(r.lines[3].text, "Usage: PALOMIRE <filename> [speed (0-256)]");
  for (const TextLine& line : r.lines) EXPECT_EQ(line.handle, Dos::kStdout);
  EXPECT_EQ(r.events.size(), 1u) << "only the exit: no timer, no picture";
  EXPECT_EQ(r.pit_period_after, 65536u);
}

}  // namespace
}  // namespace palomire::testing
