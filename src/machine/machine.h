#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "machine/bios.h"
#include "machine/cpu.h"
#include "machine/dos.h"
#include "machine/far_proc.h"
#include "machine/graphics_runtime.h"
#include "machine/interrupt_vectors.h"
#include "machine/keyboard.h"
#include "machine/machine_observer.h"
#include "machine/pic.h"
#include "machine/pit.h"
#include "machine/port_log.h"
#include "machine/vga.h"

namespace palomire {

// How time passes. Virtual: the clock stands still until the program halts,
// and each halt delivers the next timer interrupt at once. Real: a timer
// thread raises IRQ 0 on the wall clock and a halt sleeps until it does.
enum class TimeMode { kVirtual, kReal };

// The modelled PC. One per run; a test builds a fresh one in a line.
class Machine {
 public:
  static constexpr uint8_t kTimerVector = 0x08;

  explicit Machine(TimeMode time = TimeMode::kVirtual, CpuModel cpu = CpuModel::k80486);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // I/O ports. A 16-bit write puts the low byte on `port`, the high byte on `port` + 1.
  void Out8(uint16_t port, uint8_t value);
  void Out16(uint16_t port, uint16_t value);
  // Groups of a planar copy (see Vga::WritePlaneGroups), with their Map Mask
  // writes to port 3C4h, 16 bits each, recorded like any others.
  void WritePlaneGroups(uint32_t offset, const uint8_t* src, uint32_t groups, size_t count);
  uint8_t In8(uint16_t port);

  // HLT: returns after the next interrupt, or at once when one came since the
  // last halt. Throws BreakRequest when the host asked the program to stop.
  void Halt();
  // Real time with no timer thread (a single-threaded host such as a web
  // page): a halt with no interrupt pending calls `wait` instead of blocking,
  // and `wait` raises IRQ 0 itself before it returns, or returns on a break.
  void SetHaltWait(FarProc wait) { halt_wait_ = wait; }
  // Raises IRQ 0 through the PIC and vector 08h. Called by the timer thread
  // in real time, by `Halt` in virtual time.
  void RaiseIrq0();
  uint64_t Irq0Count() const { return irq0_count_.load(std::memory_order_acquire); }
  // Input clocks of the PIT elapsed on the virtual clock.
  uint64_t VirtualClocks() const { return virtual_clocks_.load(std::memory_order_acquire); }
  TimeMode Time() const { return time_; }

  // The host's stop: the next machine service the program calls throws
  // BreakRequest with this exit code; a halt in progress wakes up.
  void RequestBreak(int exit_code);
  void CheckBreak() const;
  bool BreakRequested() const { return break_code_.load(std::memory_order_acquire) >= 0; }

  void SetObserver(MachineObserver* observer) { observer_ = observer; }
  MachineObserver& Observer() { return *observer_; }

  Cpu cpu;
  Pit pit;
  Pic pic;
  Vga vga;
  Keyboard keyboard;
  InterruptVectors vectors;
  Bios bios;
  Dos dos;
  GraphicsRuntime graphics;
  PortLog port_log;

 private:
  TimeMode time_;
  MachineObserver default_observer_;
  MachineObserver* observer_ = &default_observer_;
  FarProc halt_wait_;
  std::atomic<uint64_t> irq0_count_{0};
  std::atomic<uint64_t> virtual_clocks_{0};
  std::atomic<uint64_t> wakeups_{0};  // interrupts and break requests, for the halt
  uint64_t wakeups_seen_ = 0;         // program thread only
  std::atomic<int> break_code_{-1};
};

}  // namespace palomire
