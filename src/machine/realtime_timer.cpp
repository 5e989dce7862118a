#include "machine/realtime_timer.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>

#include "machine/machine.h"
#include "machine/tick_schedule.h"

namespace palomire {

namespace {

std::chrono::nanoseconds MonotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

void SleepUntil(std::chrono::nanoseconds when) {
  timespec ts{};
  ts.tv_sec = time_t(when.count() / 1'000'000'000);
  ts.tv_nsec = long(when.count() % 1'000'000'000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

}  // namespace

RealtimeTimer::RealtimeTimer(Machine& machine) : machine_(machine), thread_([this] { Run(); }) {}

RealtimeTimer::~RealtimeTimer() {
  Stop();
}

void RealtimeTimer::Stop() {
  stop_.store(true, std::memory_order_release);
  if (thread_.joinable()) thread_.join();
}

void RealtimeTimer::Run() {
  prctl(PR_SET_TIMERSLACK, 1UL);  // wake within a microsecond of the edge, not 50
  TickSchedule schedule;
  schedule.FollowDivisor(MonotonicNow(), machine_.pit);
  // Never sleep longer than this, so Stop() returns promptly at 18.2 Hz too.
  constexpr std::chrono::nanoseconds kLongestSleep = std::chrono::milliseconds(20);
  while (!stop_.load(std::memory_order_acquire)) {
    const auto now = MonotonicNow();
    schedule.FollowDivisor(now, machine_.pit);
    for (uint64_t due = schedule.TakeDue(now); due > 0; --due) machine_.RaiseIrq0();
    SleepUntil(std::min(schedule.NextEdge(), MonotonicNow() + kLongestSleep));
  }
}

}  // namespace palomire
