#include "timer/tick_timer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "machine/machine.h"

namespace palomire {
namespace {

// A fresh machine on virtual time with the tick timer's records; every
// `machine.Halt()` is one IRQ 0.
struct TimerRig {
  TimerRig() { timer.machine = &machine; }
  void Start() { StartTimer(timer, TimerHandlerFor(timer), kTickRateHz); }

  Machine machine;
  TimerState timer;
};

FarProc BiosHandler(Machine& machine) {
  return FarProc{&Bios::TimerInterrupt, &machine};
}

// Notes what vector 08h holds at the moment channel 0 takes a new divisor.
class PitWatch : public MachineObserver {
 public:
  explicit PitWatch(Machine& machine) : machine_(machine) { machine.SetObserver(this); }
  void PitProgrammed(uint32_t period_clocks) override {
    periods.push_back(period_clocks);
    vectors.push_back(machine_.vectors.Get(Machine::kTimerVector));
  }
  std::vector<uint32_t> periods;
  std::vector<FarProc> vectors;

 private:
  Machine& machine_;
};

TEST(StartTimer, ProgramsChannel0For1000HzAndHooksVector08) {
  TimerRig rig;
  rig.timer.TickCount = 7;            // StartTimer leaves the count alone
  rig.timer.ChainAccumulator = 5000;  // but starts the chaining afresh
  PitWatch watch(rig.machine);
  rig.machine.port_log.Enable(true);
  rig.Start();

  EXPECT_EQ(rig.timer.TimerDivisor, 1193u);
  EXPECT_EQ(rig.timer.ChainAccumulator, 0);
  EXPECT_EQ(rig.timer.TickCount.load(), 7);
  EXPECT_EQ(rig.machine.port_log.Take(),
            (std::vector<PortWrite>{{0x43, 0x34}, {0x40, 0xA9}, {0x40, 0x04}}));
  EXPECT_EQ(rig.machine.vectors.Get(0x08), TimerHandlerFor(rig.timer));
  EXPECT_EQ(rig.timer.OldTimerVector, BiosHandler(rig.machine));
  EXPECT_EQ(rig.machine.pit.PeriodClocks(), 1193u);
  // The handler is in place before the rate changes.
  ASSERT_EQ(watch.periods, std::vector<uint32_t>{1193});
  EXPECT_EQ(watch.vectors[0], TimerHandlerFor(rig.timer));
}

TEST(TimerHandler, The55thTickChainsToTheBiosAndLeaves79) {
  TimerRig rig;
  rig.Start();
  rig.machine.port_log.Enable(true);
  for (int tick = 1; tick <= 55; ++tick) {
    const uint64_t eoi_before = rig.machine.pic.EoiCount();
    rig.machine.Halt();
    // One end of interrupt a tick: TimerHandler's own on ticks 1-54, the BIOS
    // handler's on tick 55, where TimerHandler sends none of its own.
    EXPECT_EQ(rig.machine.pic.EoiCount(), eoi_before + 1) << "tick " << tick;
    EXPECT_EQ(rig.machine.port_log.Take(), (std::vector<PortWrite>{{0x20, 0x20}}))
        << "tick " << tick;
    EXPECT_EQ(rig.machine.bios.TimeOfDayTicks(), tick < 55 ? 0u : 1u) << "tick " << tick;
    EXPECT_EQ(rig.timer.TickCount.load(), tick);
  }
  EXPECT_EQ(rig.timer.ChainAccumulator, 79);
  EXPECT_EQ(rig.machine.pic.EoiCount(), 55u);
  EXPECT_EQ(rig.machine.Irq0Count(), 55u);
}

TEST(TimerHandler, BiosIsCalledAtItsOwnAverageRate) {
  TimerRig rig;
  rig.Start();
  constexpr int kTicks = 65536;
  std::vector<int> chained_at;
  for (int tick = 1; tick <= kTicks; ++tick) {
    const uint32_t before = rig.machine.bios.TimeOfDayTicks();
    rig.machine.Halt();
    if (rig.machine.bios.TimeOfDayTicks() != before) chained_at.push_back(tick);
  }
  // 65536 ticks of 1193 clocks are exactly 1193 BIOS periods of 65536 clocks.
  EXPECT_EQ(chained_at.size(), 1193u);
  EXPECT_EQ(rig.machine.bios.TimeOfDayTicks(), 1193u);
  EXPECT_EQ(rig.timer.ChainAccumulator, 0);
  ASSERT_FALSE(chained_at.empty());
  EXPECT_EQ(chained_at.front(), 55);
  for (size_t i = 1; i < chained_at.size(); ++i) {
    const int gap = chained_at[i] - chained_at[i - 1];
    ASSERT_TRUE(gap == 54 || gap == 55) << "gap " << gap << " before tick " << chained_at[i];
  }
  EXPECT_EQ(rig.machine.pic.EoiCount(), uint64_t(kTicks));
}

TEST(StopTimer, RestoresTheBiosRateThenTheSavedVector) {
  TimerRig rig;
  rig.Start();
  for (int i = 0; i < 10; ++i) rig.machine.Halt();
  PitWatch watch(rig.machine);
  rig.machine.port_log.Enable(true);
  StopTimer(rig.timer);

  EXPECT_EQ(rig.machine.port_log.Take(),
            (std::vector<PortWrite>{{0x43, 0x34}, {0x40, 0x00}, {0x40, 0x00}}));
  EXPECT_EQ(rig.machine.vectors.Get(0x08), BiosHandler(rig.machine));
  EXPECT_EQ(rig.machine.pit.PeriodClocks(), 65536u);
  // The rate is restored while the handler is still hooked in.
  ASSERT_EQ(watch.periods, std::vector<uint32_t>{65536});
  EXPECT_EQ(watch.vectors[0], TimerHandlerFor(rig.timer));

  // From now on every interrupt is the BIOS's alone.
  rig.machine.Halt();
  EXPECT_EQ(rig.timer.TickCount.load(), 10);
  EXPECT_EQ(rig.machine.bios.TimeOfDayTicks(), 1u);
}

TEST(WaitTicks, ReturnsOnTheTickThatReachesTheTarget) {
  struct Case {
    int32_t count;   // TickCount when the wait starts
    int32_t target;  // n
    int ticks;       // interrupts the wait takes
  };
  const Case cases[] = {
      {0, 0, 0},
      {0, -1, 0},
      {0, INT32_MIN, 0},
      {5, 3, 0},
      {0, 1, 1},
      {0, 55, 55},
      {0x8000, 0x7FFF, 0},  // low halves compare unsigned
      {0x7FFF, 0x8000, 1},
      {0xFFFF, 0x10001, 2},  // across the carry into the high half
      {0x10000, 0xFFFF, 0},  // a greater high half is enough
      {-1, 0, 1},            // high halves compare signed
      {-3, 2, 5},
  };
  for (const Case& c : cases) {
    TimerRig rig;
    rig.Start();
    rig.timer.TickCount = c.count;
    const uint64_t before = rig.machine.Irq0Count();
    WaitTicks(rig.timer, c.target);
    EXPECT_EQ(rig.machine.Irq0Count() - before, uint64_t(c.ticks))
        << "count " << c.count << " target " << c.target;
    EXPECT_EQ(rig.timer.TickCount.load(), c.count + c.ticks);
  }
}

TEST(WaitTicks, AfterResetReturnsOnExactlyTheNthTick) {
  for (int32_t n : {1, 2, 1000}) {
    TimerRig rig;
    rig.Start();
    for (int i = 0; i < 123; ++i) rig.machine.Halt();
    ResetTicks(rig.timer);
    EXPECT_EQ(rig.timer.TickCount.load(), 0);
    const uint64_t before = rig.machine.Irq0Count();
    WaitTicks(rig.timer, n);
    EXPECT_EQ(rig.machine.Irq0Count() - before, uint64_t(n)) << "n " << n;
    EXPECT_EQ(rig.timer.TickCount.load(), n);
  }
}

TEST(ResetTicks, ClearsBothHalves) {
  TimerRig rig;
  rig.timer.TickCount = 0x12345678;
  ResetTicks(rig.timer);
  EXPECT_EQ(rig.timer.TickCount.load(), 0);
}

}  // namespace
}  // namespace palomire
