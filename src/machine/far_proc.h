#pragma once

namespace palomire {

// A far address of code: what an interrupt vector or a far call holds. The
// code runs with its data (the segment it needs), so a handler can reach the
// globals of the program that installed it.
struct FarProc {
  void (*code)(void* data) = nullptr;
  void* data = nullptr;

  void Call() const {
    if (code != nullptr) code(data);
  }
  friend bool operator==(const FarProc&, const FarProc&) = default;
};

}  // namespace palomire
