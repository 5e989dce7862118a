// Verbs at the awkward moments: at a stop a replay passes on its way to its
// target, while the program has gone on from its stop, a key while a replay
// is pending, a pause in the wait after a palette chunk. Whatever the
// moment, the stop the controls show is the one whose picture and palette
// are on screen, as the recorder has them, and a key for the program reaches
// the machine that goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/controlled_run.h"
#include "controls/controls_fixtures.h"
#include "controls/controls_harness.h"
#include "controls/playback_controls.h"
#include "support/record_harness.h"

namespace palomire::testing {
namespace {

// Presentations by the end of frames 2 to 6 of BlockAnimation.
constexpr uint64_t kEndOfFrame2 = 3;
constexpr uint64_t kEndOfFrame3 = 5;
constexpr uint64_t kEndOfFrame5 = 8;
constexpr uint64_t kEndOfFrame6 = 9;

// Hears the machine's events of every run, between stops.
struct EventTap : MachineObserver {
  std::function<void()> on_keyboard;
  std::function<void()> on_dac;
  void KeyboardPolled() override {
    if (on_keyboard) on_keyboard();
  }
  void DacLoaded() override {
    if (on_dac) on_dac();
  }
};

class VerbMoments : public ::testing::Test {
 protected:
  void SetUp() override {
    reference_ = RecordReference(file_.path(), 2);
    ASSERT_FALSE(HasFailure());
    host_.on_runaway = [&] { run_.Quit(1); };
  }

  // The stop shown is a frame's end, and the screen shows that frame's
  // picture and palette as the recorder does, at its ticks.
  void ExpectShownAtEndOf(uint64_t presentation) {
    const PlaybackStop& shown = controls_.Shown();
    EXPECT_TRUE(shown.frame_end);
    EXPECT_EQ(shown.presentation, presentation);
    ASSERT_GE(presentation, 1u);
    EXPECT_EQ(shown.ticks, reference_.presents[presentation - 1].t);
    ScanoutImage picture;
    run_.Shown()->vga.Scanout(picture);
    EXPECT_TRUE(SamePicture(picture, reference_.pictures[presentation - 1]))
        << "the screen does not show presentation " << presentation;
  }

  // Holds at the end of frame 6 and steps back from there (a replay towards
  // the end of frame 5); whatever the test does on the way, the program must
  // then hold at the end of frame 3, showing it.
  void StepBackFromFrame6AndLandOnFrame3() {
    host_.on_hold = [&] {
      holds_.push_back(controls_.Shown().presentation);
      if (holds_.size() == 1) {
        ExpectShownAtEndOf(kEndOfFrame6);
        controls_.StepFrames(-1);
        return;
      }
      ExpectShownAtEndOf(kEndOfFrame3);
      run_.Quit(0);
    };
    controls_.Pause();
    controls_.SeekToFrame(6);
    EXPECT_EQ(run_.Run({file_.path()}), 0);
    EXPECT_EQ(holds_, (std::vector<uint64_t>{kEndOfFrame6, kEndOfFrame3}));
  }

  TempFile file_{BlockAnimation(200), "blocks.fli"};
  Reference reference_;
  PlaybackControls controls_{file_.path()};
  ScriptHost host_;
  EventTap tap_;
  ControlledRun run_{controls_, host_, &tap_};
  std::vector<uint64_t> holds_;
};

// As the replay passes the end of frame 3, a seek there finds the program
// standing at it, and the picture is that run's.
TEST_F(VerbMoments, ASeekToTheStopAReplayStandsAtShowsThatRunsPicture) {
  bool sought = false;
  host_.on_stop = [&](const PlaybackStop& stop, PlaybackNext next) {
    if (sought || run_.Runs() != 2 || next != PlaybackNext::kRunAhead) return;
    if (stop.frame_end && stop.frames_done == 3) {
      controls_.SeekToFrame(3);
      sought = true;
    }
  };
  StepBackFromFrame6AndLandOnFrame3();
  EXPECT_TRUE(sought);
  EXPECT_EQ(run_.Runs(), 2u);
}

// The same seek a moment later, as a host's thread may make it: the replay
// has gone on from the end of frame 3 (it tests the keyboard). It can no
// longer be held there: the seek replays the program again, and lands on
// that stop, not on the next one.
TEST_F(VerbMoments, ASeekToTheStopAProgramHasJustLeftLandsOnIt) {
  bool sought = false;
  bool after_frame_3 = false;
  host_.on_stop = [&](const PlaybackStop& stop, PlaybackNext) {
    after_frame_3 = run_.Runs() == 2 && stop.frame_end && stop.frames_done == 3;
  };
  tap_.on_keyboard = [&] {
    if (sought || !after_frame_3) return;
    controls_.SeekToFrame(3);
    sought = true;
  };
  StepBackFromFrame6AndLandOnFrame3();
  EXPECT_TRUE(sought);
  EXPECT_EQ(run_.Runs(), 3u);
}

// A seek behind the stop a replay has passed, made before it comes to the
// next, replays again; until that one lands, the picture stays the one
// held, not that of the stop where the abandoned replay is given up.
TEST_F(VerbMoments, AReplayGivenUpForAnotherLeavesThePictureHeld) {
  const Machine* held = nullptr;
  int run_ahead_stops = 0;
  bool after_frame_4 = false;
  host_.on_stop = [&](const PlaybackStop& stop, PlaybackNext next) {
    if (next == PlaybackNext::kPlay || next == PlaybackNext::kHold || held == nullptr) return;
    ++run_ahead_stops;
    EXPECT_EQ(run_.Shown().get(), held) << "run " << run_.Runs() << ", " << stop.presentation;
    after_frame_4 = run_.Runs() == 2 && stop.frame_end && stop.frames_done == 4;
  };
  tap_.on_keyboard = [&] {
    if (after_frame_4 && run_.Runs() == 2) controls_.SeekToFrame(2);  // before its next stop
  };
  host_.on_hold = [&] {
    holds_.push_back(controls_.Shown().presentation);
    held = run_.Shown().get();
    if (holds_.size() == 1) {
      controls_.StepFrames(-1);
      return;
    }
    ExpectShownAtEndOf(kEndOfFrame2);
    run_.Quit(0);
  };
  controls_.Pause();
  controls_.SeekToFrame(6);
  EXPECT_EQ(run_.Run({file_.path()}), 0);
  EXPECT_GT(run_ahead_stops, 0);
  EXPECT_EQ(run_.Runs(), 3u);
}

// A key right after a step back, as the window gives it (the key resumes a
// paused playback): it waits for the replay to land on the end of frame 5,
// where the program sees it and ends.
TEST_F(VerbMoments, AKeyAfterAStepBackReachesTheReplaysMachine) {
  host_.max_stops = 100;
  std::vector<PlaybackStop> after_landing;
  host_.on_stop = [&](const PlaybackStop& stop, PlaybackNext next) {
    if (run_.Runs() == 2 && next != PlaybackNext::kRunAhead) after_landing.push_back(stop);
  };
  host_.on_hold = [&] {
    holds_.push_back(controls_.Shown().presentation);
    if (holds_.size() > 1) {
      ADD_FAILURE() << "held again after the key, at presentation " << holds_.back();
      run_.Quit(1);
      return;
    }
    controls_.StepFrames(-1);
    run_.PushKey(Keystroke{0x39, ' '});
    controls_.Resume();
  };
  controls_.Pause();
  controls_.SeekToFrame(6);
  EXPECT_EQ(run_.Run({file_.path()}), 0);
  EXPECT_EQ(run_.Runs(), 2u);
  // Landed on the end of frame 5, where the program tests the keyboard next
  // and ends.
  ASSERT_EQ(after_landing.size(), 1u);
  EXPECT_EQ(after_landing[0].presentation, kEndOfFrame5);
  EXPECT_TRUE(after_landing[0].frame_end);
  EXPECT_TRUE(run_.Running()->keyboard.KeyWaiting()) << "the key is left for whatever runs next";
}

// tall.flc loads a palette at the start of every frame. Paused in the wait
// after one, the screen shows the colours of that chunk's presentation: the
// program is held there, at that presentation, and not at the frame before.
TEST(PauseAfterAPalette, HoldsAtThePaletteChunksPresentation) {
  const std::string path = std::string(PALOMIRE_SOURCE_DIR) + "/samples/tall.flc";
  const Reference reference = RecordReference(path, 1);
  ASSERT_GT(reference.presents.size(), 8u);
  PlaybackControls controls(path);
  ScriptHost host;
  EventTap tap;
  ControlledRun run(controls, host, &tap);
  bool palette_loaded = false;
  bool paused = false;
  std::vector<PlaybackStop> holds;
  ScanoutImage picture;  // at the second hold
  host.on_runaway = [&] { run.Quit(1); };
  host.on_stop = [&](const PlaybackStop&, PlaybackNext) { palette_loaded = false; };
  tap.on_dac = [&] { palette_loaded = true; };
  host.on_wait = [&] {
    if (paused || holds.empty() || !palette_loaded) return false;
    controls.Pause();  // in the wait after frame 3's palette chunk
    paused = true;
    return true;
  };
  host.on_hold = [&] {
    holds.push_back(controls.Shown());
    if (holds.size() == 1) {
      controls.Resume();
      return;
    }
    run.Shown()->vga.Scanout(picture);
    run.Quit(0);
  };
  controls.Pause();
  controls.SeekToFrame(2);
  EXPECT_EQ(run.Run({path}), 0);
  ASSERT_EQ(holds.size(), 2u);
  EXPECT_TRUE(holds[0].frame_end);
  EXPECT_EQ(holds[0].frame, 2);
  const PlaybackStop& held = holds[1];
  EXPECT_FALSE(held.frame_end);
  EXPECT_EQ(held.frame, 3);
  EXPECT_EQ(held.chunk, 1);
  EXPECT_EQ(held.type, 4) << "COLOR_256";
  ASSERT_GE(held.presentation, 1u);
  ASSERT_LE(held.presentation, reference.presents.size());
  EXPECT_EQ(held.ticks, reference.presents[held.presentation - 1].t);
  EXPECT_TRUE(SamePicture(picture, reference.pictures[held.presentation - 1]))
      << "not the recorder's picture and palette at presentation " << held.presentation;
  EXPECT_EQ(run.Runs(), 1u);
}

}  // namespace
}  // namespace palomire::testing
