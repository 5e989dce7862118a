// The controls under verbs at any moment, against the recorder's plain run:
// named sequences that once went wrong, and seeded random ones
// (PALOMIRE_VERB_SEQUENCES of them a file; `make check-asan` asks for more).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "controls/controls_fixtures.h"
#include "controls/controls_harness.h"
#include "controls/verb_driver.h"
#include "support/record_harness.h"

namespace palomire::testing {
namespace {

constexpr uint32_t kFrames = 8;            // BlockAnimation's
constexpr uint64_t kReferencePasses = 20;  // further than any sequence goes
constexpr uint64_t kFirstSeed = 25'000;

// Every moment a host's thread may pick, holds and run-ahead stops more often.
const std::vector<Moment> kCoreMoments = {
    Moment::kHold,         Moment::kHold, Moment::kStop,         Moment::kRunAheadStop,
    Moment::kRunAheadStop, Moment::kWait, Moment::kBetweenStops, Moment::kAtOnce};

int SequenceCount() {
  const char* count = std::getenv("PALOMIRE_VERB_SEQUENCES");
  return count != nullptr && std::atoi(count) > 0 ? std::atoi(count) : 1000;
}

// A stop the replay (the second run) passes: the end of frame `frame`.
std::function<bool(const Situation&)> ReplayPassesEndOf(uint64_t frame) {
  return [frame](const Situation& now) {
    return now.runs == 2 && now.stop.frame_end && now.stop.frames_done == frame;
  };
}

struct Sequence {
  const char* name;
  std::vector<Action> actions;
};

// Each starts paused at the first presentation; most hold at the end of
// frame 6 first and step back from there, a replay towards frame 5.
std::vector<Sequence> Sequences() {
  const Action to_frame_6{Moment::kHold, {Verb::kSeekToFrame, 6}};
  const Action back{Moment::kHold, {Verb::kStepFrames, -1}};
  return {
      {"SeekToTheStopAReplayPasses",
       {to_frame_6,
        back,
        {Moment::kRunAheadStop, {Verb::kSeekToFrame, 3}, 0, ReplayPassesEndOf(3)}}},
      {"SeekToTheStopAReplayHasJustLeft",
       {to_frame_6,
        back,
        {Moment::kBetweenStops, {Verb::kSeekToFrame, 3}, 0, ReplayPassesEndOf(3)}}},
      {"KeyRightAfterAFrameBack", {to_frame_6, back, {Moment::kAtOnce, {Verb::kKey}}}},
      {"KeyWhileAReplayRunsAhead",
       {to_frame_6, back, {Moment::kRunAheadStop, {Verb::kKey}, 0, ReplayPassesEndOf(2)}}},
      {"StepBackAgainWhileAReplayRunsAhead",
       {to_frame_6,
        back,
        {Moment::kRunAheadStop, {Verb::kStepFrames, -1}, 0, ReplayPassesEndOf(2)}}},
      {"PauseInTheWaitAfterAPalette",
       {{Moment::kHold, {Verb::kSeekToFrame, 4}},
        {Moment::kHold, {Verb::kResume}},
        {Moment::kWait,
         {Verb::kPause},
         0,
         [](const Situation& now) { return now.palette_loaded; }}}},
  };
}

class RandomVerbs : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    reference_ = RecordReference(file_.path(), kReferencePasses);
    ASSERT_EQ(reference_.frame_count, kFrames);
  }

  TempFile file_{BlockAnimation(GetParam()), GetParam() == 200 ? "blocks.fli" : "blocks.flc"};
  Reference reference_;
};

TEST_P(RandomVerbs, NamedSequencesAgreeWithTheRecorder) {
  for (const Sequence& sequence : Sequences()) {
    DriveCore(file_.path(), reference_, sequence.actions, sequence.name);
  }
}

TEST_P(RandomVerbs, SeededSequencesAgreeWithTheRecorder) {
  const int count = SequenceCount();
  for (int i = 0; i < count && !HasFailure(); ++i) {
    const uint64_t seed = kFirstSeed + uint64_t(i);
    std::mt19937_64 random(seed);
    const int verbs = int(std::uniform_int_distribution<int>(3, 14)(random));
    DriveCore(file_.path(), reference_, RandomActions(random, kFrames, verbs, kCoreMoments),
              "seed " + std::to_string(seed));
  }
}

INSTANTIATE_TEST_SUITE_P(Heights, RandomVerbs, ::testing::Values(200, 400),
                         [](const auto& info) { return info.param == 200 ? "Fli" : "Flc"; });

}  // namespace
}  // namespace palomire::testing
