#include "machine/wake_word.h"

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#endif

namespace palomire {

// Sleepers count themselves before they look at the count, and a bump looks
// at the sleepers after it changed the count (both sequentially consistent):
// either the bump sees the sleeper and wakes it, or the sleeper's futex
// sees the new count and does not sleep.
void WakeWord::Bump() {
  count_.fetch_add(1, std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) == 0) return;
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&count_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
          nullptr, 0);
#else
  count_.notify_all();
#endif
}

void WakeWord::Wait(uint32_t seen, Nanoseconds deadline) {
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  if (count_.load(std::memory_order_seq_cst) == seen) {
#if defined(__linux__)
    // An absolute deadline on CLOCK_MONOTONIC: FUTEX_WAIT_BITSET takes one.
    timespec at{};
    const timespec* timeout = nullptr;
    if (deadline != kNever) {
      const int64_t ns = deadline.count() < 0 ? 0 : deadline.count();
      at.tv_sec = time_t(ns / 1'000'000'000);
      at.tv_nsec = long(ns % 1'000'000'000);
      timeout = &at;
    }
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&count_), FUTEX_WAIT_BITSET_PRIVATE, seen,
            timeout, nullptr, FUTEX_BITSET_MATCH_ANY);
#else
    if (deadline == kNever) count_.wait(seen, std::memory_order_seq_cst);
#endif
  }
  sleepers_.fetch_sub(1, std::memory_order_seq_cst);
}

}  // namespace palomire
