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
  void Set(uint8_t vector, FarProc proc) {
    std::lock_guard lock(mutex_);
    table_[vector] = proc;
  }

 private:
  std::mutex mutex_;
  std::array<FarProc, 256> table_{};
};

}  // namespace palomire
