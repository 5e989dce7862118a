#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "machine/halt_timer.h"
#include "machine/machine.h"

namespace palomire::testing {

// A host clock that moves only when the timer sleeps (to the time asked) or
// the test moves it; `on_sleep` lets a test act while the host "sleeps", and
// a wake-up of the machine meanwhile ends the sleep with no time passing.
class FakeClock : public HaltTimer::Clock {
 public:
  using Ns = std::chrono::nanoseconds;

  explicit FakeClock(Machine& machine) : machine_(machine) {}
  Ns Now() override { return now; }
  void SleepUntil(Ns when, uint32_t wakeups_seen) override {
    sleeps.push_back(when);
    if (on_sleep) on_sleep();
    if (machine_.Wakeups() != wakeups_seen) return;
    ASSERT_NE(when, HaltTimer::kNever) << "a sleep without end that nothing wakes";
    if (when > now) now = when;
  }

  Ns now{1'000'000'000};
  std::vector<Ns> sleeps;
  std::function<void()> on_sleep;

 private:
  Machine& machine_;
};

}  // namespace palomire::testing
