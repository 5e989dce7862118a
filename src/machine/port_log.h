#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace palomire {

// Byte writes to I/O ports, in order, for tests. Off unless enabled: the
// timer's ends of interrupt write port 20h a thousand times a second.
struct PortWrite {
  uint16_t port;
  uint8_t value;
  friend bool operator==(const PortWrite&, const PortWrite&) = default;
};

class PortLog {
 public:
  void Enable(bool on) {
    std::lock_guard lock(mutex_);
    enabled_.store(on, std::memory_order_relaxed);
  }
  bool Enabled() const { return enabled_.load(std::memory_order_relaxed); }
  // Disabled, a write costs one load: presentations write ports hundreds of
  // times per picture.
  void Record(uint16_t port, uint8_t value) {
    if (!enabled_.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(mutex_);
    if (enabled_.load(std::memory_order_relaxed)) writes_.push_back({port, value});
  }
  std::vector<PortWrite> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(writes_, {});
  }

 private:
  std::mutex mutex_;
  std::atomic<bool> enabled_{false};
  std::vector<PortWrite> writes_;
};

}  // namespace palomire
