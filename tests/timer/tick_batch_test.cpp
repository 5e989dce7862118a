// Ticks delivered together against the same ticks one at a time: the
// handler's batch form must leave exactly what as many single interrupts do.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/machine.h"
#include "support/horizon_watch.h"
#include "timer/tick_timer.h"

namespace palomire {
namespace {

struct Rig {
  explicit Rig(bool batching) {
    timer.machine = &machine;
    machine.SetTickBatching(batching);
    StartTimer(timer, TimerHandlerFor(timer), kTickRateHz);
  }
  Machine machine;
  TimerState timer;
};

// What a run of ticks leaves behind.
struct After {
  int32_t tick_count;
  int32_t accumulator;
  uint32_t bios_ticks;
  uint64_t eoi_count;
  uint64_t irq0_count;
  bool in_service;
  friend bool operator==(const After&, const After&) = default;
};

After Look(Rig& rig) {
  return {rig.timer.TickCount.load(), rig.timer.ChainAccumulator, rig.machine.bios.TimeOfDayTicks(),
          rig.machine.pic.EoiCount(), rig.machine.Irq0Count(),    rig.machine.pic.InService()};
}

void PrintTo(const After& a, std::ostream* os) {
  *os << "TickCount " << a.tick_count << ", accumulator " << a.accumulator << ", BIOS ticks "
      << a.bios_ticks << ", EOIs " << a.eoi_count << ", IRQ 0s " << a.irq0_count
      << (a.in_service ? ", in service" : "");
}

TEST(TickBatch, ARunLeavesWhatAsManySingleTicksLeave) {
  struct Case {
    int32_t count_before;  // TickCount when the run starts
    uint64_t lead_in;      // single ticks first, so the accumulator starts elsewhere
    uint64_t ticks;
  };
  const Case cases[] =
      {
          {0, 0, 2},       {0, 0, 54},  {0, 0, 55},          {0, 0, 56},
          {0, 54, 1},      {0, 54, 2},  {0, 17, 1000},       {0, 0, 65536},
          {0, 3, 200'001}, {-5, 0, 10}, {0x7FFFFFF0, 0, 40},  // TickCount wraps as 32 bits
          {0, 1, 1 << 20},
      };
  for (const Case& c : cases) {
    Rig single(false), batched(true);
    for (Rig* rig : {&single, &batched}) {
      for (uint64_t i = 0; i < c.lead_in; ++i) rig->machine.Halt();
      rig->timer.TickCount = c.count_before;
    }
    for (uint64_t i = 0; i < c.ticks; ++i) single.machine.Halt(c.ticks);
    batched.machine.Halt(c.ticks);
    EXPECT_EQ(Look(batched), Look(single))
        << "lead-in " << c.lead_in << ", ticks " << c.ticks << ", from " << c.count_before;
  }
}

TEST(TickBatch, TheEndsOfInterruptOfARunAreWrittenInOrder) {
  Rig single(false), batched(true);
  for (Rig* rig : {&single, &batched}) {
    for (int i = 0; i < 30; ++i) rig->machine.Halt();
    rig->machine.port_log.Enable(true);
  }
  for (int i = 0; i < 120; ++i) single.machine.Halt();
  batched.machine.Halt(120);
  const std::vector<PortWrite> writes = batched.machine.port_log.Take();
  EXPECT_EQ(writes.size(), 120u);
  EXPECT_EQ(writes, single.machine.port_log.Take());
}

TEST(TickBatch, AWaitOfTwoToThe31TicksIsOneRunWithTheBiosAtItsRate) {
  Rig rig(true);
  ResetTicks(rig.timer);
  WaitTicks(rig.timer, INT32_MAX);
  const uint64_t n = INT32_MAX;
  EXPECT_EQ(rig.timer.TickCount.load(), INT32_MAX);
  EXPECT_EQ(rig.machine.Irq0Count(), n);
  EXPECT_EQ(rig.machine.bios.TimeOfDayTicks(), uint32_t(n * 1193 / 65536));
  EXPECT_EQ(rig.timer.ChainAccumulator, int32_t(n * 1193 % 65536));
  EXPECT_EQ(rig.machine.pic.EoiCount(), n);
}

// The batch form alone, at the ends of its range: runs as long as 64 bits
// count, the divisor up to 65536 (the BIOS's 18.2 Hz), any accumulator.
TEST(TickBatch, RunsOfAnyLengthHandOnTheBiosTicksTheirClocksFill) {
  // count = high x 65536 + low: high x divisor hand-overs, and those that
  // low x divisor + the accumulator fill.
  constexpr uint64_t kMost = UINT64_MAX;
  constexpr uint64_t kHigh = kMost >> 16;  // and a low part of 65535
  struct Case {
    uint32_t divisor;
    int32_t accumulator;
    uint64_t count;
    uint64_t handed_on;
    int32_t accumulator_after;
  } const cases[] = {
      {1193, 0, 1000, 18, 1193000 - 18 * 65536},
      {1, 65535, 1, 1, 0},
      {65536, 65535, kMost, kMost, 65535},
      {1193, 0, kHigh << 16, kHigh * 1193, 0},
      // 65535 x 1193 + 65535 = 1193 x 65536 + 64342.
      {1193, 65535, kMost, kHigh * 1193 + 1193, 64342},
      {65535, 65535, kMost, kHigh * 65535 + 65535, 0},  // 65535 x 65536 exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "divisor " << c.divisor << ", accumulator "
                                      << c.accumulator << ", count " << c.count);
    Machine machine;
    TimerState timer;
    timer.machine = &machine;
    timer.TimerDivisor = c.divisor;
    timer.ChainAccumulator = c.accumulator;
    uint64_t handed_on = 0;
    timer.OldTimerVector = FarProc{[](void* n) { ++*static_cast<uint64_t*>(n); }, &handed_on,
                                   [](void* n, uint64_t k) { *static_cast<uint64_t*>(n) += k; }};
    TimerHandlerTimes(&timer, c.count);
    EXPECT_EQ(handed_on, c.handed_on);
    EXPECT_EQ(timer.ChainAccumulator, c.accumulator_after);
    EXPECT_EQ(machine.pic.EoiCount(), c.count - c.handed_on);  // the others end their own
    EXPECT_EQ(timer.TickCount.load(), int32_t(uint32_t(c.count)));
  }
}

TEST(TickBatch, ARunStopsAtTheObserversHorizonAndGoesOnFromThere) {
  Rig rig(true);
  testing::HorizonWatch horizon;
  horizon.horizon = 1234;
  rig.machine.SetObserver(&horizon);
  ResetTicks(rig.timer);
  rig.machine.Halt(5000);
  EXPECT_EQ(rig.machine.Irq0Count(), 1234u);
  EXPECT_EQ(rig.timer.TickCount.load(), 1234);
  horizon.horizon = 0;  // at or below the count: one at a time
  rig.machine.Halt(5000 - 1234);
  EXPECT_EQ(rig.machine.Irq0Count(), 1235u);
  horizon.horizon = UINT64_MAX;
  WaitTicks(rig.timer, 5000);
  EXPECT_EQ(horizon.counts, (std::vector<uint64_t>{1234, 1235, 5000}));
}

TEST(TickBatch, AHandlerWithoutABatchFormTakesTheTicksOneByOne) {
  Machine machine;
  int calls = 0;
  auto count = [](void* data) {
    auto& m = *static_cast<std::pair<Machine*, int*>*>(data);
    ++*m.second;
    m.first->Out8(Pic::kCommandPort, Pic::kNonSpecificEoi);
  };
  std::pair<Machine*, int*> data{&machine, &calls};
  machine.vectors.Set(Machine::kTimerVector, FarProc{+count, &data});
  machine.Halt(300);
  EXPECT_EQ(calls, 300);
  EXPECT_EQ(machine.pic.EoiCount(), 300u);
}

}  // namespace
}  // namespace palomire
