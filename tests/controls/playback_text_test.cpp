// The words the hosts show of playback: the info line, the bar's label and
// the answer to a control key.
#include <gtest/gtest.h>

#include "controls/playback_text.h"
#include "flic/chunk_kinds.h"

namespace palomire::testing {
namespace {

// A state as if playing alone: the list fields and `paused` keep their defaults, and each test
// sets what it needs on its own copy.
PlaybackState Shown() {
  PlaybackState state;
  state.file = "b.flc";
  state.frame_count = 90;
  state.pass = 2;
  state.frame = 12;
  state.chunk = 1;
  state.chunk_type = DELTA_FLC;
  state.ticks = 840;
  state.speed_step = 1;
  return state;
}

// The same state is shown twice, so the only differences can come from the list place and the
// pause: " 2/3" joins the name in both texts, and "paused" ends the info line alone.
TEST(PlaybackText, TheInfoLineAndTheLabelGiveTheFilesPlaceInAList) {
  PlaybackState state = Shown();
  EXPECT_EQ(InfoLine(state), "b.flc  frame 12/90  pass 2  chunk 1 DELTA_FLC  x2  t 840 ms");
  EXPECT_EQ(FileLabel(state), "b.flc");
  state.list_position = 2;
  state.list_size = 3;
  state.paused = true;
  EXPECT_EQ(InfoLine(state),
            "b.flc 2/3  frame 12/90  pass 2  chunk 1 DELTA_FLC  x2  t 840 ms  paused");
  EXPECT_EQ(FileLabel(state), "b.flc 2/3");
}

struct MessageCase {
  ControlAction action;
  std::string text;
};

// The answer is worded from the state as it stands, not from the key: faster, slower and normal
// speed all read "Speed x2" here because `speed_step` is 1. Keys with nothing to tell give an
// empty text.
TEST(PlaybackText, EveryControlKeyHasItsAnswer) {
  PlaybackState state = Shown();
  state.list_position = 2;
  state.list_size = 3;
  using A = ControlAction;
  const MessageCase playing[] = {
      {A::kTogglePause, "Playing"},
      {A::kFrameForward, "Frame 12/90"},
      {A::kFrameBack, "Frame 12/90"},
      {A::kSeekForward, "Frame 12/90"},
      {A::kSeekBack, "Frame 12/90"},
      {A::kChunkForward, "Frame 12/90 chunk 1 DELTA_FLC"},
      {A::kRestart, "Restart"},
      {A::kFaster, "Speed x2"},
      {A::kSlower, "Speed x2"},
      {A::kNormalSpeed, "Speed x2"},
      {A::kNextFile, "File 2/3 b.flc"},
      {A::kPreviousFile, "File 2/3 b.flc"},
      {A::kQuit, ""},
      {A::kToggleInfo, ""},
      {A::kNone, ""},
  };
  for (const MessageCase& c : playing) {
    EXPECT_EQ(KeyMessageText(c.action, state), c.text) << int(c.action);
  }
  state.paused = true;
  // Steps are powers of two, and negative ones are written as a fraction: -2 gives x1/4.
  state.speed_step = -2;
  EXPECT_EQ(KeyMessageText(ControlAction::kTogglePause, state), "Paused");
  EXPECT_EQ(KeyMessageText(ControlAction::kSlower, state), "Speed x1/4");
  // A file alone is the first of one.
  state.list_position = state.list_size = 0;
  EXPECT_EQ(KeyMessageText(ControlAction::kNextFile, state), "File 1/1 b.flc");
}

}  // namespace
}  // namespace palomire::testing
