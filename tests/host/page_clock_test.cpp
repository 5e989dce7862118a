// The web page's clock for the program's timer: paused, scaled, replayed.
#include "host/web/page_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace palomire {
namespace {

using std::chrono::milliseconds;
using Ms = milliseconds;

Ms ToMs(PageClock::Nanoseconds t) {
  return std::chrono::duration_cast<Ms>(t);
}

// Each step happens at page time `at` and is followed by a look at the clock.
struct Step {
  const char* what;
  Ms at;
  enum { kLook, kPause, kResume, kRate, kReplay, kAdvance, kHold } action;
  double value = 0;  // the rate, or the time advanced to (ms)
  Ms expected;
};

TEST(PageClockTest, FollowsThePageThroughPauseRateAndReplay) {
  const std::vector<Step> steps = {
      {"runs with the page", Ms(100), Step::kLook, 0, Ms(100)},
      {"stands still while paused", Ms(150), Step::kPause, 0, Ms(150)},
      {"still paused later", Ms(400), Step::kLook, 0, Ms(150)},
      {"goes on from where it stood", Ms(400), Step::kResume, 0, Ms(150)},
      {"at the page's pace", Ms(450), Step::kLook, 0, Ms(200)},
      {"four times as fast", Ms(450), Step::kRate, 4, Ms(200)},
      {"", Ms(500), Step::kLook, 0, Ms(400)},
      {"a quarter as fast", Ms(500), Step::kRate, 0.25, Ms(400)},
      {"", Ms(900), Step::kLook, 0, Ms(500)},
      {"a replay stands still on the page's clock", Ms(900), Step::kReplay, 0, Ms(500)},
      {"", Ms(5000), Step::kLook, 0, Ms(500)},
      {"and jumps to each tick waited for", Ms(5000), Step::kAdvance, 700, Ms(700)},
      {"never back", Ms(5000), Step::kAdvance, 650, Ms(700)},
      {"held: paused where the replay stopped", Ms(6000), Step::kHold, 0, Ms(700)},
      {"", Ms(7000), Step::kLook, 0, Ms(700)},
      {"a wait is no longer over at once", Ms(7000), Step::kAdvance, 900, Ms(700)},
      {"resumed at the rate in force", Ms(7000), Step::kResume, 0, Ms(700)},
      {"", Ms(7400), Step::kLook, 0, Ms(800)},
  };
  PageClock clock;
  clock.Restart(Ms(0), false);
  for (const Step& step : steps) {
    switch (step.action) {
      case Step::kLook:
        break;
      case Step::kPause:
        clock.SetPaused(step.at, true);
        break;
      case Step::kResume:
        clock.SetPaused(step.at, false);
        break;
      case Step::kRate:
        clock.SetRate(step.at, step.value);
        break;
      case Step::kReplay:
        clock.StartReplay(step.at);
        break;
      case Step::kAdvance:
        clock.AdvanceTo(Ms(int64_t(step.value)));
        break;
      case Step::kHold:
        clock.Hold(step.at);
        break;
    }
    EXPECT_EQ(ToMs(clock.Now(step.at)), step.expected) << step.what << " at " << step.at.count();
  }
}

TEST(PageClockTest, RestartsAtZeroRunningOrInAReplay) {
  PageClock clock;
  clock.Restart(Ms(1000), false);
  clock.SetPaused(Ms(1200), true);
  clock.Restart(Ms(3000), false);  // a new run plays, whatever the last one did
  EXPECT_FALSE(clock.Paused());
  EXPECT_EQ(ToMs(clock.Now(Ms(3050))), Ms(50));
  clock.Restart(Ms(4000), true);
  EXPECT_TRUE(clock.Replaying());
  EXPECT_EQ(ToMs(clock.Now(Ms(9000))), Ms(0));
  clock.AdvanceTo(Ms(55));
  EXPECT_EQ(ToMs(clock.Now(Ms(9000))), Ms(55));
}

}  // namespace
}  // namespace palomire
