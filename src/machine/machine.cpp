#include "machine/machine.h"

#include <algorithm>

#include "machine/program_end.h"

namespace palomire {

Machine::Machine(TimeMode time, CpuModel cpu_model)
    : cpu(cpu_model), keyboard(&wakeups_), bios(*this), graphics(*this), time_(time) {
  vectors.Set(kTimerVector, FarProc{&Bios::TimerInterrupt, this, &Bios::TimerInterruptTimes});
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

void Machine::Out8Times(uint16_t port, uint8_t value, uint64_t count) {
  if (port != Pic::kCommandPort) {
    for (; count > 0; --count) Out8(port, value);
    return;
  }
  if (port_log.Enabled()) {
    for (uint64_t i = 0; i < count; ++i) port_log.Record(port, value);
  }
  pic.WriteCommandTimes(value, count);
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
  if (source_ == nullptr) wakeups_.Bump();  // a timer of another thread: a halt may sleep
}

uint64_t Machine::RaiseIrq0s(uint64_t count) {
  const uint64_t before = Irq0Count();
  const uint64_t horizon = observer_->Irq0Horizon();
  const uint64_t n = std::min(count, horizon > before ? horizon - before : uint64_t{1});
  // A handler without a batch form, or one still in service: one at a time.
  if (!batching_ || n <= 1 || pic.InService() || vectors.Get(kTimerVector).times == nullptr) {
    for (uint64_t i = 0; i < n; ++i) RaiseIrq0();
    return n;
  }
  const uint64_t after = irq0_count_.fetch_add(n, std::memory_order_acq_rel) + n;
  pic.Request();
  vectors.DeliverTimes(kTimerVector, n);
  while (pic.TakeHeld()) vectors.Deliver(kTimerVector);
  observer_->Irq0Raised(after);
  if (source_ == nullptr) wakeups_.Bump();
  return n;
}

void Machine::Halt(uint64_t ticks_wanted) {
  CheckBreak();
  if (ticks_wanted == 0 || !batching_) ticks_wanted = 1;
  if (time_ == TimeMode::kVirtual) {
    RaiseIrq0s(ticks_wanted);
    irq0_seen_ = Irq0Count();
    wakeups_seen_ = wakeups_.Load();
    CheckBreak();
    return;
  }
  uint32_t wakeups = wakeups_.Load();
  if (Irq0Count() == irq0_seen_ && wakeups == wakeups_seen_) {
    if (source_ != nullptr) {
      source_->AwaitTicks(ticks_wanted, wakeups);
    } else {
      wakeups_.Wait(wakeups);
    }
    wakeups = wakeups_.Load();
  }
  irq0_seen_ = Irq0Count();
  wakeups_seen_ = wakeups;
  CheckBreak();
}

void Machine::TakePendingInterrupts() {
  if (time_ == TimeMode::kReal && source_ != nullptr) source_->RaiseDue();
}

void Machine::SetTimeMode(TimeMode time) {
  if (time == time_) return;
  time_ = time;
  if (time_ == TimeMode::kReal && source_ != nullptr) source_->StartFromNow();
}

void Machine::RequestBreak(int exit_code) {
  int expected = -1;
  break_code_.compare_exchange_strong(expected, exit_code, std::memory_order_acq_rel);
  wakeups_.Bump();
}

void Machine::CheckBreak() const {
  const int code = break_code_.load(std::memory_order_acquire);
  if (code >= 0) throw BreakRequest{code};
}

}  // namespace palomire
