#include "machine/pic.h"

namespace palomire {

bool Pic::Request() {
  if (in_service_) {
    held_ = true;
    return false;
  }
  in_service_ = true;
  return true;
}

bool Pic::TakeHeld() {
  if (in_service_ || !held_) return false;
  held_ = false;
  in_service_ = true;
  return true;
}

void Pic::WriteCommandTimes(uint8_t value, uint64_t count) {
  if (value != kNonSpecificEoi || count == 0) return;
  in_service_ = false;
  eoi_count_.fetch_add(count, std::memory_order_relaxed);
}

void Pic::WriteCommand(uint8_t value) {
  if (value != kNonSpecificEoi) return;
  in_service_ = false;
  eoi_count_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace palomire
