#pragma once

#include <cstdint>

namespace palomire {

enum class CpuModel { k8086, k8088, k80286, k80386, k80486 };

// The parts of the processor that the processor class test can observe: which
// bits of FLAGS/EFLAGS can be changed in real mode, the stack pointer, and how
// many code bytes the prefetch queue holds ahead of execution.
class Cpu {
 public:
  // FLAGS start as the model holds them: an 8086 family part reads bits 12-15 as 1.
  explicit Cpu(CpuModel model = CpuModel::k80486) : model_(model) { LoadFlags(uint16_t(eflags_)); }

  CpuModel Model() const { return model_; }

  uint16_t ReadFlags() const { return uint16_t(eflags_); }
  void LoadFlags(uint16_t value);   // POPF
  uint32_t ReadEflags() const;      // PUSHFD (386 and later)
  void LoadEflags(uint32_t value);  // POPFD (386 and later)

  uint16_t StackPointer() const { return sp_; }
  void SetStackPointer(uint16_t sp) { sp_ = sp; }

  // Code bytes already fetched past the end of the current instruction.
  int PrefetchQueueBytes() const;

 private:
  CpuModel model_;
  uint32_t eflags_ = 0x0202;  // interrupts enabled, reserved bit 1
  uint16_t sp_ = 0xFFFE;
};

}  // namespace palomire
