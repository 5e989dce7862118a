#include "timer/tick_timer.h"

#include <algorithm>

#include "machine/machine.h"

namespace palomire {

namespace {

constexpr int32_t kBiosClocksPerInterrupt = 65536;

// TickCount is kept in one atomic word; the halves are written and read
// apart, as a 16-bit processor does, with the same bounded effects.
void StoreLowHalf(std::atomic<int32_t>& count, uint16_t value) {
  int32_t old = count.load(std::memory_order_relaxed);
  while (!count.compare_exchange_weak(old, int32_t((uint32_t(old) & 0xFFFF0000u) | value),
                                      std::memory_order_acq_rel)) {
  }
}

void StoreHighHalf(std::atomic<int32_t>& count, uint16_t value) {
  int32_t old = count.load(std::memory_order_relaxed);
  while (!count.compare_exchange_weak(
      old, int32_t((uint32_t(old) & 0x0000FFFFu) | uint32_t(value) << 16),
      std::memory_order_acq_rel)) {
  }
}

}  // namespace

void StartTimer(TimerState& timer, FarProc handler, uint16_t rate_hz) {
  Machine& machine = *timer.machine;
  timer.ChainAccumulator = 0;
  timer.TimerDivisor = Pit::kInputClockHz / rate_hz;
  timer.OldTimerVector = machine.vectors.Get(Machine::kTimerVector);
  machine.vectors.Set(Machine::kTimerVector, handler);
  // Channel 0, low byte then high byte, mode 2 (rate generator), binary.
  machine.Out8(Pit::kControlPort, 0x34);
  machine.Out8(Pit::kChannel0Port, uint8_t(timer.TimerDivisor % 256));
  machine.Out8(Pit::kChannel0Port, uint8_t((timer.TimerDivisor / 256) % 256));
  timer.running = true;
}

void StopTimer(TimerState& timer) {
  Machine& machine = *timer.machine;
  machine.Out8(Pit::kControlPort, 0x34);
  machine.Out8(Pit::kChannel0Port, 0x00);  // divisor 0 counts 65536: the BIOS's 18.2 Hz
  machine.Out8(Pit::kChannel0Port, 0x00);
  machine.vectors.Set(Machine::kTimerVector, timer.OldTimerVector);
  timer.running = false;
}

// Counts the tick, and hands the interrupt on to the previous handler once
// every 65536 input clocks, its own rate; that handler sends the end of
// interrupt itself.
void TimerHandler(void* timer_state) {
  auto& timer = *static_cast<TimerState*>(timer_state);
  timer.TickCount.fetch_add(1, std::memory_order_acq_rel);
  timer.ChainAccumulator += int32_t(timer.TimerDivisor);
  if (timer.ChainAccumulator >= kBiosClocksPerInterrupt) {
    timer.ChainAccumulator -= kBiosClocksPerInterrupt;
    timer.OldTimerVector.Call();
  } else {
    timer.machine->Out8(Pic::kCommandPort, Pic::kNonSpecificEoi);
  }
}

// `count` runs of TimerHandler at once. The accumulator stays within
// [0, 65536) while the divisor is at most 65536, so each tick hands on at
// most once, and the hand-overs of a run are the 65536s its clocks fill:
// count x divisor + accumulator, taken as count = high x 65536 + low, where
// the high part fills exactly high x divisor of them and the low part's
// clocks, with the accumulator, stay below 2^32.
void TimerHandlerTimes(void* timer_state, uint64_t count) {
  auto& timer = *static_cast<TimerState*>(timer_state);
  if (timer.ChainAccumulator < 0 || timer.ChainAccumulator >= kBiosClocksPerInterrupt ||
      timer.TimerDivisor > uint32_t(kBiosClocksPerInterrupt)) {
    for (; count > 0; --count) TimerHandler(timer_state);
    return;
  }
  timer.TickCount.fetch_add(int32_t(uint32_t(count)), std::memory_order_acq_rel);
  const uint64_t divisor = timer.TimerDivisor;
  const uint64_t low_clocks =
      (count % kBiosClocksPerInterrupt) * divisor + uint64_t(timer.ChainAccumulator);
  const uint64_t handed_on =
      count / kBiosClocksPerInterrupt * divisor + low_clocks / kBiosClocksPerInterrupt;
  timer.ChainAccumulator = int32_t(low_clocks % kBiosClocksPerInterrupt);
  timer.OldTimerVector.CallTimes(handed_on);
  timer.machine->Out8Times(Pic::kCommandPort, Pic::kNonSpecificEoi, count - handed_on);
}

FarProc TimerHandlerFor(TimerState& timer) {
  return FarProc{&TimerHandler, &timer, &TimerHandlerTimes};
}

void ResetTicks(TimerState& timer) {
  StoreLowHalf(timer.TickCount, 0);
  StoreHighHalf(timer.TickCount, 0);
}

void WaitTicks(TimerState& timer, int32_t n) {
  const int16_t target_high = int16_t(uint32_t(n) >> 16);
  const uint16_t target_low = uint16_t(n);
  for (;;) {
    const int16_t high = int16_t(uint32_t(timer.TickCount.load(std::memory_order_acquire)) >> 16);
    const uint16_t low = uint16_t(timer.TickCount.load(std::memory_order_acquire));
    if (high > target_high || (high == target_high && low >= target_low)) return;
    // hlt: sleep until the next interrupt instead of spinning; a tick that
    // came since the last halt makes it return at once. The halt is told how
    // many ticks this wait still lacks: nothing else happens here until they
    // came, so the machine may deliver them together.
    const int64_t lacking = int64_t(n) - timer.TickCount.load(std::memory_order_acquire);
    timer.machine->Halt(uint64_t(std::max<int64_t>(lacking, 1)));
  }
}

}  // namespace palomire
