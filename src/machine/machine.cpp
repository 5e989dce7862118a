#include "machine/machine.h"

#include "machine/program_end.h"

namespace palomire {

Machine::Machine(TimeMode time, CpuModel cpu_model)
    : cpu(cpu_model), bios(*this), graphics(*this), time_(time) {
  vectors.Set(kTimerVector, FarProc{&Bios::TimerInterrupt, this});
}

void Machine::Out8(uint16_t port, uint8_t value) {
  port_log.Record(port, value);
  switch (port) {
    case Pit::kControlPort:
      pit.WriteControl(value);
      break;
    case Pit::kChannel0Port: {
      const uint32_t generation = pit.Generation();
      pit.WriteChannel0(value);
      if (pit.Generation() != generation) observer_->PitProgrammed(pit.PeriodClocks());
      break;
    }
    case Pic::kCommandPort:
      pic.WriteCommand(value);
      break;
    default:
      vga.WritePort(port, value);
      break;
  }
}

void Machine::Out16(uint16_t port, uint16_t value) {
  Out8(port, uint8_t(value));
  Out8(uint16_t(port + 1), uint8_t(value >> 8));
}

void Machine::WritePlaneGroups(uint32_t offset, const uint8_t* src, uint32_t groups, size_t count) {
  if (port_log.Enabled()) {
    for (uint32_t g = 0; g < groups; ++g) {
      for (uint8_t mask : {0x02, 0x04, 0x08, 0x01}) {
        port_log.Record(Vga::kSequencerIndexPort, Vga::kSeqMapMask);
        port_log.Record(Vga::kSequencerDataPort, mask);
      }
    }
  }
  vga.WritePlaneGroups(offset, src, groups, count);
}

uint8_t Machine::In8(uint16_t port) {
  return vga.ReadPort(port);
}

void Machine::RaiseIrq0() {
  const uint64_t count = irq0_count_.fetch_add(1, std::memory_order_acq_rel) + 1;
  if (pic.Request()) {
    do {
      vectors.Deliver(kTimerVector);
    } while (pic.TakeHeld());
  }
  observer_->Irq0Raised(count);
  wakeups_.fetch_add(1, std::memory_order_release);
  wakeups_.notify_all();
}

void Machine::Halt() {
  CheckBreak();
  if (time_ == TimeMode::kVirtual) {
    virtual_clocks_.fetch_add(pit.PeriodClocks(), std::memory_order_acq_rel);
    RaiseIrq0();
    wakeups_seen_ = wakeups_.load(std::memory_order_acquire);
    CheckBreak();
    return;
  }
  uint64_t now = wakeups_.load(std::memory_order_acquire);
  if (now == wakeups_seen_) {
    if (halt_wait_.code != nullptr) {
      halt_wait_.Call();
    } else {
      wakeups_.wait(now, std::memory_order_acquire);
    }
    now = wakeups_.load(std::memory_order_acquire);
  }
  wakeups_seen_ = now;
  CheckBreak();
}

void Machine::RequestBreak(int exit_code) {
  int expected = -1;
  break_code_.compare_exchange_strong(expected, exit_code, std::memory_order_acq_rel);
  wakeups_.fetch_add(1, std::memory_order_release);
  wakeups_.notify_all();
}

void Machine::CheckBreak() const {
  const int code = break_code_.load(std::memory_order_acquire);
  if (code >= 0) throw BreakRequest{code};
}

}  // namespace palomire
