#pragma once

#include <atomic>
#include <cstdint>

namespace palomire {

// Channel 0 of the 8253/8254 programmable interval timer, the one wired to
// IRQ 0. Only the access mode the BIOS and the player use is modelled: control
// word 34h (channel 0, low byte then high byte, mode 2), then the two bytes of
// the divisor on port 40h.
class Pit {
 public:
  static constexpr uint32_t kInputClockHz = 1193181;
  static constexpr uint16_t kControlPort = 0x43;
  static constexpr uint16_t kChannel0Port = 0x40;

  void WriteControl(uint8_t value);
  void WriteChannel0(uint8_t value);

  // Input clocks between two IRQ 0 edges; a loaded divisor of 0 counts 65536.
  uint32_t PeriodClocks() const { return period_clocks_.load(std::memory_order_acquire); }
  // Bumped each time a new divisor takes effect, so a running schedule restarts.
  uint32_t Generation() const { return generation_.load(std::memory_order_acquire); }

 private:
  uint8_t control_ = 0x36;    // BIOS start-up: channel 0, lo/hi, mode 3
  bool expect_high_ = false;  // the low byte has been written, the high one is next
  uint8_t low_byte_ = 0;
  std::atomic<uint32_t> period_clocks_{65536};
  std::atomic<uint32_t> generation_{0};
};

}  // namespace palomire
