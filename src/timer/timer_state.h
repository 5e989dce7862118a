#pragma once

#include <atomic>
#include <cstdint>

#include "machine/far_proc.h"

namespace palomire {

class Machine;

// The tick timer's globals. `TickCount` is shared with the interrupt handler,
// which may run on another thread; the other fields are set before the handler
// is hooked in and then touched only by it.
struct TimerState {
  Machine* machine = nullptr;
  std::atomic<int32_t> TickCount{0};
  int32_t ChainAccumulator = 0;
  uint32_t TimerDivisor = 0;
  FarProc OldTimerVector;
  bool running = false;  // program thread only: StopTimer is due on the way out
};

}  // namespace palomire
