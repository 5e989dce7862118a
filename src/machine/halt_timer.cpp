#include "machine/halt_timer.h"

#include "machine/machine.h"

namespace palomire {

HaltTimer::HaltTimer(Machine& machine, Clock& clock) : machine_(machine), clock_(clock) {
  schedule_.FollowDivisor(clock_.Now(), machine_.pit);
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
    if (schedule_.FollowDivisor(now, machine_.pit)) pending_ = 0;  // the old divisor's are gone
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
