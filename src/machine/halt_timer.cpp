#include "machine/halt_timer.h"

#include "machine/machine.h"

namespace palomire {

HaltTimer::HaltTimer(Machine& machine, Clock& clock)
    : machine_(machine), clock_(clock), generation_(machine.pit.Generation()) {
  schedule_.Restart(clock_.Now(), machine_.pit.PeriodClocks());
  machine_.SetHaltWait(FarProc{&HaltTimer::WaitFor, this});
}

HaltTimer::~HaltTimer() {
  machine_.SetHaltWait(FarProc{});
}

void HaltTimer::WaitFor(void* timer) {
  static_cast<HaltTimer*>(timer)->RaiseNextEdge();
}

void HaltTimer::RaiseNextEdge() {
  while (!machine_.BreakRequested()) {
    const Nanoseconds now = clock_.Now();
    const uint32_t current = machine_.pit.Generation();
    if (current != generation_) {  // a new divisor: count from its load
      generation_ = current;
      pending_ = 0;
      schedule_.Restart(now, machine_.pit.PeriodClocks());
    }
    pending_ += schedule_.TakeDue(now);
    if (pending_ > 0) {
      --pending_;
      machine_.RaiseIrq0();
      return;
    }
    clock_.SleepUntil(schedule_.NextEdge());
  }
}

}  // namespace palomire
