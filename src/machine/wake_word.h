#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace palomire {

// A count that other threads bump to wake a thread sleeping on it: the
// machine's wake-ups (a key, a break, a pause). A bump makes a system call
// only when a thread sleeps on the word.
class WakeWord {
 public:
  using Nanoseconds = std::chrono::nanoseconds;
  static constexpr Nanoseconds kNever = Nanoseconds::max();

  uint32_t Load() const { return count_.load(std::memory_order_seq_cst); }
  void Bump();
  // Sleeps while the count is `seen`, until the monotonic clock reads
  // `deadline` (kNever: no deadline). May return early.
  void Wait(uint32_t seen, Nanoseconds deadline = kNever);

 private:
  std::atomic<uint32_t> count_{0};
  std::atomic<uint32_t> sleepers_{0};
};

}  // namespace palomire
