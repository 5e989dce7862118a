#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "desktop/realtime_timer.h"
#include "desktop/threaded_controls.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "player/player_fixtures.h"
#include "support/child_process.h"
#include "support/record_harness.h"
#include "timer/tick_timer.h"

namespace palomire {
namespace {

// Breaks a halt that waits too long, so a timer that never ticks fails the
// test instead of hanging it. The deadline is generous: this is no timing test.
class Watchdog {
 public:
  static constexpr int kExitCode = 99;

  explicit Watchdog(Machine& machine)
      : thread_([this, &machine] {
          std::unique_lock lock(mutex_);
          if (!cv_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) {
            machine.RequestBreak(kExitCode);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

TEST(RealtimeTimer, TicksReachTheWaitAndTheBiosRateComesBackAfterStop) {
  Machine machine(TimeMode::kReal);
  TimerState timer;
  timer.machine = &machine;
  RealtimeTimer clock(machine);  // declared last: stops before the timer's records go
  Watchdog watchdog(machine);

  StartTimer(timer, TimerHandlerFor(timer), kTickRateHz);
  try {
    WaitTicks(timer, 10);
  } catch (const BreakRequest&) {
    ADD_FAILURE() << "fewer than 10 ticks arrived";
  }
  EXPECT_GE(timer.TickCount.load(), 10);

  StopTimer(timer);
  // Once StopTimer has returned, TimerHandler runs no more; the BIOS handler
  // keeps counting at its own rate.
  const int32_t ticks_at_stop = timer.TickCount.load();
  const uint32_t bios_at_stop = machine.bios.TimeOfDayTicks();
  try {
    while (machine.bios.TimeOfDayTicks() == bios_at_stop) machine.Halt();
  } catch (const BreakRequest&) {
    ADD_FAILURE() << "no BIOS tick after StopTimer";
  }
  EXPECT_EQ(timer.TickCount.load(), ticks_at_stop);
}

// The program thread halts in WaitTicks on the real clock; this one is the host.
template <typename Source>
struct RealtimeRig {
  RealtimeRig() {
    timer.machine = &machine;
    StartTimer(timer, TimerHandlerFor(timer), kTickRateHz);
  }
  // Runs `body` on a program thread, as the desktop hosts do.
  template <typename Body>
  void RunProgram(Body body) {
    program = std::thread([this, body] {
      try {
        body();
      } catch (const BreakRequest&) {
        broken.store(true);
      }
      done.store(true);
      done.notify_all();
    });
  }
  // Waits until the program sleeps in a halt.
  void UntilHalted() {
    while (machine.HaltedUntil() == std::chrono::nanoseconds::min() && !done.load()) {
      std::this_thread::yield();
    }
  }
  Machine machine{TimeMode::kReal};
  TimerState timer;
  Source source{machine};
  std::thread program;
  std::atomic<bool> done{false};
  std::atomic<bool> broken{false};
};

TEST(RealtimeTimer, AKeyPressedInALongWaitWakesTheHaltedProgramAtOnce) {
  RealtimeRig<RealtimeTimer> rig;
  Watchdog watchdog(rig.machine);
  std::atomic<int> halts{0};
  std::chrono::steady_clock::time_point taken;
  rig.RunProgram([&] {
    // A program that tests the keyboard between its halts, as a DOS loop on hlt does.
    ResetTicks(rig.timer);
    while (!rig.machine.keyboard.KeyWaiting()) {
      rig.machine.Halt(2000);
      halts.fetch_add(1);
    }
    taken = std::chrono::steady_clock::now();
  });
  rig.UntilHalted();
  const auto pressed = std::chrono::steady_clock::now();
  rig.machine.keyboard.Push(Keystroke{0x39, ' '});
  rig.program.join();
  EXPECT_FALSE(rig.broken.load()) << "the watchdog had to end the wait";
  EXPECT_LT(taken - pressed, std::chrono::milliseconds(20))
      << "a wait of 2 s ends at once on a key";
  EXPECT_EQ(halts.load(), 1);
  EXPECT_LT(rig.timer.TickCount.load(), 2000);
}

// The desktop's clock under a halt timer the host pauses, as a controlled
// run has it.
struct PausableSource {
  explicit PausableSource(Machine& machine) : clock(machine), timer(machine, clock) {}
  RealtimeTimer::MonotonicClock clock;
  HaltTimer timer;
};

TEST(DesktopClock, WhilePausedNoTickComesAndResumedTheWaitEnds) {
  RealtimeRig<PausableSource> rig;
  Watchdog watchdog(rig.machine);
  rig.source.timer.SetPaused(true);
  rig.RunProgram([&] {
    ResetTicks(rig.timer);
    WaitTicks(rig.timer, 5);
  });
  rig.UntilHalted();
  EXPECT_EQ(rig.machine.HaltedUntil(), HaltTimer::kNever);
  // Paused: the program sleeps with no deadline; nothing but this thread wakes it.
  rig.machine.Wake();
  rig.UntilHalted();
  EXPECT_EQ(rig.timer.TickCount.load(), 0);
  EXPECT_FALSE(rig.done.load());
  rig.source.timer.SetPaused(false);
  rig.done.wait(false);
  rig.program.join();
  EXPECT_FALSE(rig.broken.load()) << "resumed, the ticks never came";
  EXPECT_EQ(rig.timer.TickCount.load(), 5);
  StopTimer(rig.timer);
}

// palomire's program sleeps in its waits under the controls as the
// recorder's real time does: within a microsecond of the edge.
TEST(DesktopClock, TheControlledProgramSleepsWithAMicrosecondOfTimerSlack) {
  testing::TempFile file(testing::BlackFrames(2, 1, 100).Build());
  ThreadedControls controls({{file.path()}}, /*keyboard_controls=*/false, nullptr);
  std::atomic<bool> held{false};
  controls.on_held = [&] { held.store(true); };
  controls.Control(ControlAction::kFrameForward);  // held at the end of frame 1
  int status = -1;
  int slack_ns = 0;
  std::thread program([&] {
    status = controls.RunProgram();
    slack_ns = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
  });
  ASSERT_TRUE(testing::WaitUntil([&] { return held.load(); }));
  controls.Control(ControlAction::kTogglePause);
  // Two sleeps in the waits that follow: the first was over before the second began.
  Machine& machine = controls.Shown();
  for (int sleeps = 0; sleeps < 2; ++sleeps) {
    EXPECT_TRUE(testing::WaitUntil(
        [&] { return machine.HaltedUntil() != std::chrono::nanoseconds::min(); }));
    machine.Wake();
  }
  controls.Quit(0);
  program.join();
  EXPECT_EQ(status, 0);
  EXPECT_LE(slack_ns, 1000) << "not the default 50 us";
}

}  // namespace
}  // namespace palomire
