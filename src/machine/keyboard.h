#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "machine/wake_word.h"

namespace palomire {

struct Keystroke {
  uint8_t scan_code = 0;
  uint8_t ascii = 0;
};

// The BIOS keyboard buffer: the host puts keystrokes in, the program only
// asks whether one is waiting, and whatever runs next may read it.
class Keyboard {
 public:
  static constexpr size_t kCapacity = 15;  // a 16-slot ring holds 15

  // A keystroke put in wakes a halted program through `wake`.
  explicit Keyboard(WakeWord* wake = nullptr) : wake_(wake) {}

  bool Push(Keystroke key);  // false when the buffer is full
  bool KeyWaiting();
  std::optional<Keystroke> Pop();

 private:
  WakeWord* wake_;
  std::mutex mutex_;
  std::deque<Keystroke> keys_;
};

}  // namespace palomire
