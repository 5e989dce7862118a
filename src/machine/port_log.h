#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace palomire {

// Byte writes to I/O ports, in order, for tests. Off unless enabled: the
// timer thread writes port 20h a thousand times a second.
struct PortWrite {
  uint16_t port;
  uint8_t value;
  friend bool operator==(const PortWrite&, const PortWrite&) = default;
};

class PortLog {
 public:
  void Enable(bool on) {
    std::lock_guard lock(mutex_);
    enabled_ = on;
  }
  void Record(uint16_t port, uint8_t value) {
    std::lock_guard lock(mutex_);
    if (enabled_) writes_.push_back({port, value});
  }
  std::vector<PortWrite> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(writes_, {});
  }

 private:
  std::mutex mutex_;
  bool enabled_ = false;
  std::vector<PortWrite> writes_;
};

}  // namespace palomire
