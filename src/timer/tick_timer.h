#pragma once

#include <cstdint>

#include "machine/far_proc.h"
#include "timer/timer_state.h"

namespace palomire {

constexpr uint16_t kTickRateHz = 1000;

// Hooks interrupt 08h with `handler` and speeds channel 0 up to `rate_hz`.
void StartTimer(TimerState& timer, FarProc handler, uint16_t rate_hz);
// Puts the BIOS rate and the saved vector back.
void StopTimer(TimerState& timer);
// The interrupt 08h handler; its data is the TimerState.
void TimerHandler(void* timer_state);
// Its batch form: `count` ticks at once, with the effects of `count` calls.
void TimerHandlerTimes(void* timer_state, uint64_t count);
// The handler's far address for `StartTimer`.
FarProc TimerHandlerFor(TimerState& timer);
void ResetTicks(TimerState& timer);
// Returns once `TickCount` >= n (signed). Halts between tests instead of spinning.
void WaitTicks(TimerState& timer, int32_t n);

}  // namespace palomire
