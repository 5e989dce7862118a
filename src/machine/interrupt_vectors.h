#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "machine/far_proc.h"

namespace palomire {

// The real-mode interrupt vector table. Set by the program thread, read by the
// thread that delivers interrupts; the lock orders the handler's set-up before
// its first call.
class InterruptVectors {
 public:
  FarProc Get(uint8_t vector) {
    std::lock_guard lock(mutex_);
    return table_[vector];
  }
  // Once Set returns, no call of the handler it replaced is still running, so
  // the program may let go of that handler's data.
  void Set(uint8_t vector, FarProc proc) {
    {
      std::lock_guard lock(mutex_);
      table_[vector] = proc;
    }
    std::lock_guard wait_for_delivery(delivery_mutex_);
  }
  // Calls the handler in `vector`, as the processor does on an interrupt.
  void Deliver(uint8_t vector) {
    std::lock_guard lock(delivery_mutex_);
    Get(vector).Call();
  }
  // `count` interrupts back to back, each handled before the next, through
  // the handler's batch form where it has one.
  void DeliverTimes(uint8_t vector, uint64_t count) {
    std::lock_guard lock(delivery_mutex_);
    Get(vector).CallTimes(count);
  }

 private:
  std::mutex mutex_;
  std::mutex delivery_mutex_;
  std::array<FarProc, 256> table_{};
};

}  // namespace palomire
