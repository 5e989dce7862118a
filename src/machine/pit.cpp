#include "machine/pit.h"

namespace palomire {

void Pit::WriteControl(uint8_t value) {
  // Only channel 0 (bits 7-6 = 00) is wired to anything here.
  if ((value >> 6) != 0) return;
  control_ = value;
  expect_high_ = false;
}

void Pit::WriteChannel0(uint8_t value) {
  const uint8_t access = (control_ >> 4) & 3;  // 1 low only, 2 high only, 3 low then high
  uint32_t divisor = 0;
  if (access == 3) {
    if (!expect_high_) {
      low_byte_ = value;
      expect_high_ = true;
      return;
    }
    expect_high_ = false;
    divisor = low_byte_ | (uint32_t{value} << 8);
  } else if (access == 1) {
    divisor = value;
  } else if (access == 2) {
    divisor = uint32_t{value} << 8;
  } else {
    return;  // counter latch command: nothing to load
  }
  period_clocks_.store(divisor == 0 ? 65536 : divisor, std::memory_order_release);
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace palomire
