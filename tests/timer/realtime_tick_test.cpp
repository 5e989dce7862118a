#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "machine/machine.h"
#include "machine/program_end.h"
#include "machine/realtime_timer.h"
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

  clock.Stop();  // joins the timer thread; the destructor's second stop is harmless
}

}  // namespace
}  // namespace palomire
