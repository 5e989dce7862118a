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
