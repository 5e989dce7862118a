#include "desktop/realtime_timer.h"

#include <sys/prctl.h>
#include <time.h>

#include "machine/machine.h"

namespace palomire {

RealtimeTimer::RealtimeTimer(Machine& machine)
    : machine_(machine), clock_(machine), timer_(machine, clock_) {}

RealtimeTimer::~RealtimeTimer() {
  machine_.SetTickSource(nullptr);
  machine_.Wake();  // a halt still sleeping looks again, on no source now
}

RealtimeTimer::Nanoseconds RealtimeTimer::Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

void RealtimeTimer::SleepUntil(Machine& machine, Nanoseconds when, uint32_t wakeups_seen) {
  // Wake within a microsecond of the edge, not the default 50: the pacing.
  thread_local bool slack_set = false;
  if (!slack_set) {
    prctl(PR_SET_TIMERSLACK, 1UL);
    slack_set = true;
  }
  machine.SleepUntilWoken(wakeups_seen, when);
}

}  // namespace palomire
