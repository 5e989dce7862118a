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
#include "machine/tick_source.h"
#include "machine/vga.h"
#include "machine/wake_word.h"

namespace palomire {

// How time passes. Virtual: the clock stands still until the program halts,
// and a halt delivers the timer interrupts it waits for at once. Real: the
// machine's tick source raises IRQ 0 on the host's clock, and a halt sleeps
// until the ticks it waits for are due.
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
  // One byte written to `port` `count` times over (a repeated OUT): for the
  // interrupt controller's end of interrupt after a run of timer ticks.
  void Out8Times(uint16_t port, uint8_t value, uint64_t count);
  // Groups of a planar copy (see Vga::WritePlaneGroups), with their Map Mask
  // writes to port 3C4h, 16 bits each, recorded like any others.
  void WritePlaneGroups(uint32_t offset, const uint8_t* src, uint32_t groups, size_t count);
  uint8_t In8(uint16_t port);

  // HLT: returns after the next interrupt or wake-up, or at once when one
  // came since the last halt. `ticks_wanted` is the program's hint: it will
  // halt again until that many more timer interrupts have come and looks at
  // nothing else meanwhile, so they may be delivered together (virtual time
  // delivers them at once; real time sleeps until they are due). Throws
  // BreakRequest when the host asked the program to stop.
  void Halt(uint64_t ticks_wanted = 1);
  // Interrupts that came due on the host's clock while the program ran are
  // taken now, as a processor takes pending ones between instructions (the
  // BIOS keyboard test does this). Nothing to do on virtual time.
  void TakePendingInterrupts();

  // Real time's tick source (HaltTimer); nullptr: a halt on real time sleeps
  // until another thread raises IRQ 0 or wakes the machine.
  void SetTickSource(TickSource* source) { source_ = source; }
  // Program thread only, e.g. in a host's callback at a presentation. Real
  // time starts its schedule from this moment; it needs a tick source
  // (RealtimeTimer), which may be installed while the machine is virtual.
  // A source's pause holds real time only: virtual time jumps regardless.
  void SetTimeMode(TimeMode time);
  // Any thread: on real time, when the halted program wakes next on the
  // tick source's clock (for a host's own sleep: a presentation may follow);
  // Nanoseconds::max() while only a wake-up ends its sleep (paused);
  // Nanoseconds::min() while it runs, and on virtual time.
  std::chrono::nanoseconds HaltedUntil() const {
    const TickSource* source = source_;
    return source != nullptr ? source->HaltedUntil() : std::chrono::nanoseconds::min();
  }
  // Off, every interrupt goes through the handler on its own and a halt
  // ignores its hint (virtual time: one interrupt per halt, as a processor's
  // hlt takes): the reference that the batched delivery is checked against.
  void SetTickBatching(bool on) { batching_ = on; }

  // Raises IRQ 0 through the PIC and vector 08h.
  void RaiseIrq0();
  // Raises IRQ 0 up to `count` times back to back, each interrupt
  // acknowledged before the next, with the effects of as many RaiseIrq0
  // calls; the handler's batch form (FarProc::times) makes a long run cost
  // one call. Stops early at the observer's Irq0Horizon. Returns how many
  // were raised (at least one when `count` is not 0).
  uint64_t RaiseIrq0s(uint64_t count);
  uint64_t Irq0Count() const { return irq0_count_.load(std::memory_order_acquire); }

  // Any thread: a halt in progress returns at once (the program tests what
  // it waits for and halts again). Keys, quits and pauses wake the machine.
  void Wake() { wakeups_.Bump(); }
  uint32_t Wakeups() const { return wakeups_.Load(); }
  // Sleeps while the wake-up count is `seen`, until `deadline` on the
  // monotonic clock (WakeWord::kNever: none). For real time's tick source.
  void SleepUntilWoken(uint32_t seen, std::chrono::nanoseconds deadline) {
    wakeups_.Wait(seen, deadline);
  }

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
  TimeMode time_;  // program thread only
  bool batching_ = true;
  MachineObserver default_observer_;
  MachineObserver* observer_ = &default_observer_;
  TickSource* source_ = nullptr;
  std::atomic<uint64_t> irq0_count_{0};
  WakeWord wakeups_;  // wake-ups and break requests, and interrupts raised without a source
  // What the last halt saw: program thread only.
  uint64_t irq0_seen_ = 0;
  uint32_t wakeups_seen_ = 0;
  std::atomic<int> break_code_{-1};
};

}  // namespace palomire
