#include "desktop/next_look.h"

#include <algorithm>
#include <climits>

#include "machine/machine.h"

namespace palomire {

namespace {

// The program presents within microseconds of waking from its wait; looking
// this much later finds the new picture in place.
constexpr std::chrono::microseconds kAfterWake{1000};

}  // namespace

std::chrono::steady_clock::time_point NextLook(
    const Machine& machine, std::chrono::steady_clock::time_point while_running) {
  using std::chrono::steady_clock;
  const std::chrono::nanoseconds halted = machine.HaltedUntil();
  if (halted == std::chrono::nanoseconds::max()) return steady_clock::time_point::max();
  if (halted == std::chrono::nanoseconds::min()) return while_running;
  // The tick source's clock is CLOCK_MONOTONIC, which steady_clock reads too.
  const steady_clock::time_point wake{std::chrono::duration_cast<steady_clock::duration>(halted)};
  return std::max(wake + kAfterWake, steady_clock::now());
}

int PollTimeoutMs(std::chrono::steady_clock::time_point when) {
  using namespace std::chrono;
  if (when == steady_clock::time_point::max()) return -1;
  const int64_t ms = ceil<milliseconds>(when - steady_clock::now()).count();
  return int(std::clamp<int64_t>(ms, 0, INT_MAX));
}

}  // namespace palomire
