// The recorder's clock starts when the player programs the PIT, while a
// thread raising IRQ 0 may already be asking it for ticks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "record/recorder.h"

namespace palomire {
namespace {

// That thread's view must be the start whole or nothing: never the start
// flagged with the base not yet in place, which counts every interrupt since
// power-on as ticks and stops the run at once.
TEST(RecorderTimerStart, AThreadRaisingIrq0NeverSeesAHalfStartedClock) {
  constexpr int kRounds = 2000;
  int early_stops = 0;
  for (int round = 0; round < kRounds; ++round) {
    RecorderOptions options;
    options.max_ticks = 5;
    Recorder recorder(std::move(options));
    Machine& machine = recorder.GetMachine();
    for (int i = 0; i < 10; ++i) machine.RaiseIrq0();  // BIOS ticks before the player
    std::atomic<bool> running{false}, started{false};
    // Interrupts as another thread raises them, as fast as it can, without
    // advancing the count: none of them is a tick of the player's clock.
    std::thread timer([&] {
      running.store(true, std::memory_order_release);
      while (!started.load(std::memory_order_acquire)) recorder.Irq0Raised(10);
    });
    while (!running.load(std::memory_order_acquire)) {
    }
    recorder.PitProgrammed(1193);
    started.store(true, std::memory_order_release);
    timer.join();
    early_stops += machine.BreakRequested();
  }
  EXPECT_EQ(early_stops, 0) << "of " << kRounds << " rounds";
}

}  // namespace
}  // namespace palomire
