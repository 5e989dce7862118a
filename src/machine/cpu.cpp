#include "machine/cpu.h"

namespace palomire {

namespace {
constexpr uint32_t kAlignmentCheck = 1u << 18;
}

// 8086/8088: bits 12-15 of FLAGS always read 1. 80286 in real mode: they
// always read 0. 80386 and later: bits 12-14 (IOPL, NT) follow what is
// loaded, bit 15 reads 0. Bit 1 always reads 1.
void Cpu::LoadFlags(uint16_t value) {
  uint32_t flags = (eflags_ & 0xFFFF0000u) | value;
  flags |= 0x0002;
  switch (model_) {
    case CpuModel::k8086:
    case CpuModel::k8088:
      flags |= 0xF000;
      break;
    case CpuModel::k80286:
      flags &= ~0xF000u;
      break;
    case CpuModel::k80386:
    case CpuModel::k80486:
      flags &= ~0x8000u;
      break;
  }
  eflags_ = flags;
}

uint32_t Cpu::ReadEflags() const {
  return eflags_;
}

// Only a 486 or later keeps the alignment-check flag; the other high bits of
// EFLAGS are not modelled.
void Cpu::LoadEflags(uint32_t value) {
  LoadFlags(uint16_t(value));
  uint32_t high = value & kAlignmentCheck;
  if (model_ != CpuModel::k80486) high = 0;
  eflags_ = (eflags_ & 0xFFFF) | high;
}

int Cpu::PrefetchQueueBytes() const {
  switch (model_) {
    case CpuModel::k8086:
      return 6;
    case CpuModel::k8088:
      return 4;
    case CpuModel::k80286:
      return 6;
    default:
      return 16;
  }
}

}  // namespace palomire
