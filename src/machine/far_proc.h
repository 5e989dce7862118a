#pragma once

#include <cstdint>

namespace palomire {

// A far address of code: what an interrupt vector or a far call holds. The
// code runs with its data (the segment it needs), so a handler can reach the
// globals of the program that installed it.
struct FarProc {
  void (*code)(void* data) = nullptr;
  void* data = nullptr;
  // Optional: the same code run `count` times back to back in one call, with
  // exactly the effects of `count` calls. An interrupt handler that only
  // counts has such a form, so a long run of timer interrupts costs one call.
  void (*times)(void* data, uint64_t count) = nullptr;

  void Call() const {
    if (code != nullptr) code(data);
  }
  void CallTimes(uint64_t count) const {
    if (times != nullptr && count > 1) {
      times(data, count);
      return;
    }
    for (; count > 0; --count) Call();
  }
  // The same code with the same data, whether or not its batch form was named.
  friend bool operator==(const FarProc& a, const FarProc& b) {
    return a.code == b.code && a.data == b.data;
  }
};

}  // namespace palomire
