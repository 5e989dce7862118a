#include "machine/halt_timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "machine/machine.h"
#include "machine/program_end.h"

namespace palomire {
namespace {

using Ns = std::chrono::nanoseconds;

// Edge k after a start at `start` with the player's divisor 1193.
Ns Edge(Ns start, uint64_t k) {
  return start + Ns(int64_t(k * 1193 * 1'000'000'000ull / 1193181));
}

// A clock that moves only when the timer sleeps (to the time asked) or the
// test moves it; `on_sleep` lets a test act while the host "yields".
class FakeClock : public HaltTimer::Clock {
 public:
  Ns Now() override { return now; }
  void SleepUntil(Ns when) override {
    sleeps.push_back(when);
    if (on_sleep) on_sleep();
    if (when > now) now = when;
  }

  Ns now{1'000'000'000};
  std::vector<Ns> sleeps;
  std::function<void()> on_sleep;
};

void ProgramPlayerRate(Machine& machine) {
  machine.Out8(Pit::kControlPort, 0x34);
  machine.Out8(Pit::kChannel0Port, 0xA9);
  machine.Out8(Pit::kChannel0Port, 0x04);
}

// A machine whose timer runs at the player's rate from the clock's start.
struct Fixture {
  Fixture() {
    ProgramPlayerRate(machine);
    timer.emplace(machine, clock);
  }
  FakeClock clock;
  Machine machine{TimeMode::kReal};
  std::optional<HaltTimer> timer;
};

TEST(HaltTimer, AHaltSleepsUntilTheNextEdgeAndRaisesItOnce) {
  Fixture f;
  const Ns start = f.clock.now;
  for (uint64_t k = 1; k <= 3; ++k) {
    f.machine.Halt();
    EXPECT_EQ(f.machine.Irq0Count(), k);
    EXPECT_EQ(f.clock.now, Edge(start, k));
  }
  EXPECT_EQ(f.clock.sleeps.size(), 3u);
}

TEST(HaltTimer, EdgesMissedWhileTheProgramRanComeOnePerHaltWithoutSleeping) {
  Fixture f;
  f.clock.now = Edge(f.clock.now, 10) + Ns(300'000);  // 10 ms of decoding
  for (uint64_t k = 1; k <= 10; ++k) {
    f.machine.Halt();
    ASSERT_EQ(f.machine.Irq0Count(), k);
  }
  EXPECT_TRUE(f.clock.sleeps.empty());
  f.machine.Halt();  // the 11th is not due yet
  EXPECT_EQ(f.machine.Irq0Count(), 11u);
  EXPECT_EQ(f.clock.sleeps.size(), 1u);
}

TEST(HaltTimer, AStallResyncsTheScheduleInsteadOfCatchingUp) {
  Fixture f;
  f.clock.now += std::chrono::seconds(5);  // a hidden tab, throttled
  const Ns back = f.clock.now;
  f.machine.Halt();
  f.machine.Halt();
  EXPECT_EQ(f.machine.Irq0Count(), 2u);
  EXPECT_EQ(f.clock.now, Edge(back, 1));
}

TEST(HaltTimer, ANewDivisorCountsFromItsLoad) {
  FakeClock clock;
  Machine machine(TimeMode::kReal);
  HaltTimer timer(machine, clock);  // BIOS rate: 65536 clocks, about 55 ms
  clock.now += std::chrono::milliseconds(30);
  const Ns load = clock.now;
  ProgramPlayerRate(machine);
  machine.Halt();
  EXPECT_EQ(machine.Irq0Count(), 1u);
  EXPECT_EQ(clock.now, Edge(load, 1));
}

TEST(HaltTimer, ABreakWhileSleepingEndsTheHalt) {
  Fixture f;
  f.clock.on_sleep = [&] { f.machine.RequestBreak(130); };
  try {
    f.machine.Halt();
    FAIL() << "the halt returned";
  } catch (const BreakRequest& stop) {
    EXPECT_EQ(stop.exit_code, 130);
  }
  EXPECT_EQ(f.machine.Irq0Count(), 0u);
  EXPECT_EQ(f.clock.sleeps.size(), 1u);
}

TEST(HaltTimer, GoneItLeavesTheHaltToTheTimerThread) {
  FakeClock clock;
  Machine machine(TimeMode::kReal);
  { HaltTimer timer(machine, clock); }
  machine.RaiseIrq0();  // as a timer thread would
  machine.Halt();       // returns at once: an interrupt came since the last halt
  EXPECT_TRUE(clock.sleeps.empty());
}

}  // namespace
}  // namespace palomire
