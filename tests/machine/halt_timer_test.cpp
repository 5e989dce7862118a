#include "machine/halt_timer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "machine/machine.h"
#include "machine/program_end.h"
#include "support/fake_clock.h"
#include "support/horizon_watch.h"

namespace palomire {
namespace {

using Ns = std::chrono::nanoseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Edge k after a start at `start` with the player's divisor 1193, at
// `speed` / 1024 of the PIT's rate.
Ns Edge(Ns start, uint64_t k, uint64_t speed = 1024) {
  return start + Ns(int64_t(k * 1193 * 1'000'000'000ull * 1024 / (1193181ull * speed)));
}

using testing::FakeClock;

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
  // Halts as WaitTicks does until `n` more interrupts have come.
  void WaitFor(uint64_t n) {
    const uint64_t target = machine.Irq0Count() + n;
    while (machine.Irq0Count() < target) machine.Halt(target - machine.Irq0Count());
  }
  Machine machine{TimeMode::kReal};
  FakeClock clock{machine};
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

TEST(HaltTimer, AWaitForManyTicksIsOneSleepUntilItsLastEdge) {
  Fixture f;
  const Ns start = f.clock.now;
  f.machine.Halt(2000);
  EXPECT_EQ(f.machine.Irq0Count(), 2000u);
  EXPECT_EQ(f.clock.sleeps, std::vector<Ns>{Edge(start, 2000)});
  EXPECT_EQ(f.timer->HaltedUntil(), Ns::min());  // running again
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

// A host that wakes late (a page woken at its display refresh) raises what
// the wait needs; the edges past its end count towards the next wait, so a
// presentation every 70 ticks stays on ticks 70, 140, ...
TEST(HaltTimer, EdgesPastTheEndOfAWaitCountTowardsTheNext) {
  Fixture f;
  const Ns start = f.clock.now;
  f.clock.on_sleep = [&] { f.clock.now += milliseconds(13); };  // every wake 13 ms late
  f.machine.Halt(70);
  EXPECT_EQ(f.machine.Irq0Count(), 70u);
  f.machine.Halt(70);
  EXPECT_EQ(f.machine.Irq0Count(), 140u);
  EXPECT_EQ(f.clock.sleeps.size(), 2u);
  EXPECT_EQ(f.clock.sleeps[1], Edge(start, 140));
}

TEST(HaltTimer, EdgesThatCameDueWhileTheProgramRanAreTakenWithoutSleeping) {
  Fixture f;
  f.clock.now = Edge(f.clock.now, 3);
  f.machine.TakePendingInterrupts();
  EXPECT_EQ(f.machine.Irq0Count(), 3u);
  EXPECT_TRUE(f.clock.sleeps.empty());
}

TEST(HaltTimer, AStallResyncsTheScheduleInsteadOfCatchingUp) {
  Fixture f;
  f.clock.now += seconds(5);  // a hidden tab, throttled
  const Ns back = f.clock.now;
  f.machine.Halt();
  f.machine.Halt();
  EXPECT_EQ(f.machine.Irq0Count(), 2u);
  EXPECT_EQ(f.clock.now, Edge(back, 1));
}

TEST(HaltTimer, ASleepThatEndsLateStillCountsTheEdgesItSleptFor) {
  Fixture f;
  const Ns start = f.clock.now;
  f.clock.on_sleep = [&] { f.clock.now = Edge(start, 500) + seconds(3); };  // suspended
  f.machine.Halt(500);
  EXPECT_EQ(f.machine.Irq0Count(), 500u);
  const Ns back = f.clock.now;
  f.clock.on_sleep = nullptr;
  f.machine.Halt(2);  // the schedule starts again from the wake
  EXPECT_EQ(f.machine.Irq0Count(), 502u);
  EXPECT_EQ(f.clock.now, Edge(back, 2));
}

TEST(HaltTimer, ANewDivisorCountsFromItsLoad) {
  Machine machine(TimeMode::kReal);
  FakeClock clock(machine);
  HaltTimer timer(machine, clock);  // BIOS rate: 65536 clocks, about 55 ms
  clock.now += milliseconds(30);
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
    f.machine.Halt(1000);
    FAIL() << "the halt returned";
  } catch (const BreakRequest& stop) {
    EXPECT_EQ(stop.exit_code, 130);
  }
  EXPECT_EQ(f.machine.Irq0Count(), 0u);
  EXPECT_EQ(f.clock.sleeps.size(), 1u);
}

TEST(HaltTimer, AWakeUpEndsTheSleepWithTheEdgesDueByThen) {
  Fixture f;
  const Ns start = f.clock.now;
  f.clock.on_sleep = [&] {
    if (f.clock.sleeps.size() == 1) {
      f.clock.now = Edge(start, 700) + Ns(1000);
      f.machine.Wake();  // a key, 700 ticks into a wait of 2000
    }
  };
  f.machine.Halt(2000);
  EXPECT_EQ(f.machine.Irq0Count(), 700u);  // returned early, with the edges due by then
  EXPECT_EQ(f.clock.sleeps.size(), 1u);
  f.WaitFor(1300);
  EXPECT_EQ(f.clock.now, Edge(start, 2000));
  EXPECT_EQ(f.clock.sleeps.size(), 2u);
}

TEST(HaltTimer, APauseRaisesNothingAndTheScheduleGoesOnAsIfItHadNotBeen) {
  Fixture f;
  const Ns start = f.clock.now;
  f.clock.on_sleep = [&] {
    switch (f.clock.sleeps.size()) {
      case 1:  // 3 ticks into a wait of 10
        f.clock.now = Edge(start, 3) + Ns(100);
        f.timer->SetPaused(true);
        break;
      case 2:  // paused: a sleep without end, until resumed 10 s later
        EXPECT_EQ(f.clock.sleeps.back(), HaltTimer::kNever);
        EXPECT_EQ(f.timer->HaltedUntil(), HaltTimer::kNever);
        EXPECT_EQ(f.machine.Irq0Count(), 0u);
        f.clock.now += seconds(10);
        f.timer->SetPaused(false);
        break;
    }
  };
  f.WaitFor(10);
  EXPECT_FALSE(f.timer->Paused());
  EXPECT_EQ(f.machine.Irq0Count(), 10u);  // no burst for the paused time
  EXPECT_EQ(f.clock.now, Edge(start, 10) + seconds(10));
  ASSERT_EQ(f.clock.sleeps.size(), 3u);
  EXPECT_EQ(f.clock.sleeps[2], Edge(start, 10) + seconds(10));
}

TEST(HaltTimer, APauseWhileTheProgramRunsHoldsItAtItsNextHalt) {
  Fixture f;
  f.timer->SetPaused(true);
  f.clock.now += seconds(1);
  f.machine.TakePendingInterrupts();  // paused: nothing is due
  EXPECT_EQ(f.machine.Irq0Count(), 0u);
  f.clock.on_sleep = [&] { f.timer->SetPaused(false); };
  f.WaitFor(1);
  EXPECT_EQ(f.clock.sleeps.front(), HaltTimer::kNever);
}

TEST(HaltTimer, ASpeedScalesTheTimePerTickFromNowWithoutABurst) {
  Fixture f;
  const Ns start = f.clock.now;
  f.timer->SetSpeed(4.0);
  f.WaitFor(100);
  EXPECT_EQ(f.clock.now, Edge(start, 100, 4096));
  // Halfway through a wait, to a quarter: the rest at the new pace from there.
  const Ns change_at = Edge(f.clock.now, 50, 4096) + Ns(10'000);
  f.clock.on_sleep = [&] {
    if (f.clock.sleeps.size() == 2) {
      f.clock.now = change_at;
      f.timer->SetSpeed(0.25);
    }
  };
  f.WaitFor(100);
  EXPECT_EQ(f.machine.Irq0Count(), 200u);
  EXPECT_EQ(f.clock.now, Edge(change_at, 50, 256));
}

TEST(HaltTimer, SwitchingToRealTimeStartsTheScheduleThere) {
  Fixture f;
  f.machine.SetTimeMode(TimeMode::kVirtual);
  f.machine.Halt(5000);  // virtual time: at once, no sleep
  EXPECT_EQ(f.machine.Irq0Count(), 5000u);
  EXPECT_TRUE(f.clock.sleeps.empty());
  f.clock.now += seconds(7);  // the host's clock went on meanwhile
  const Ns switched = f.clock.now;
  f.machine.SetTimeMode(TimeMode::kReal);
  f.clock.now += Ns(200'000);  // decoding the next chunk
  f.machine.TakePendingInterrupts();
  EXPECT_EQ(f.machine.Irq0Count(), 5000u);  // no burst for the virtual stretch
  f.WaitFor(3);
  EXPECT_EQ(f.clock.now, Edge(switched, 3));
  f.machine.SetTimeMode(TimeMode::kVirtual);
  f.machine.Halt(40);
  EXPECT_EQ(f.machine.Irq0Count(), 5043u);
  EXPECT_EQ(f.clock.sleeps.size(), 1u);
}

TEST(HaltTimer, ASleepEndsAtTheEdgeAnObserverWantsToSee) {
  Fixture f;
  testing::HorizonWatch watch;
  watch.horizon = 40;
  f.machine.SetObserver(&watch);
  const Ns start = f.clock.now;
  f.WaitFor(100);
  EXPECT_EQ(watch.counts.front(), 40u);
  EXPECT_EQ(f.clock.sleeps.front(), Edge(start, 40));
  EXPECT_EQ(f.machine.Irq0Count(), 100u);
}

// A host's clock that gives the run up while it sleeps (a replay) throws
// through the halt: the program is not halted any more.
TEST(HaltTimer, ASleepThrownThroughLeavesNoDeadlineBehind) {
  struct GivenUp {};
  Fixture f;
  f.clock.on_sleep = [&] {
    EXPECT_NE(f.timer->HaltedUntil(), Ns::min()) << "halted while it sleeps";
    throw GivenUp{};
  };
  EXPECT_THROW(f.machine.Halt(), GivenUp);
  EXPECT_EQ(f.timer->HaltedUntil(), Ns::min());
}

TEST(HaltTimer, GoneItLeavesTheHaltToInterruptsFromAnotherThread) {
  Machine machine(TimeMode::kReal);
  FakeClock clock(machine);
  { HaltTimer timer(machine, clock); }
  machine.RaiseIrq0();  // as another thread would
  machine.Halt();       // returns at once: an interrupt came since the last halt
  EXPECT_TRUE(clock.sleeps.empty());
}

}  // namespace
}  // namespace palomire
