#include "machine/keyboard.h"

namespace palomire {

bool Keyboard::Push(Keystroke key) {
  {
    std::lock_guard lock(mutex_);
    if (keys_.size() >= kCapacity) return false;
    keys_.push_back(key);
  }
  if (wake_ != nullptr) wake_->Bump();
  return true;
}

bool Keyboard::KeyWaiting() {
  std::lock_guard lock(mutex_);
  return !keys_.empty();
}

std::optional<Keystroke> Keyboard::Pop() {
  std::lock_guard lock(mutex_);
  if (keys_.empty()) return std::nullopt;
  Keystroke key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace palomire
