#pragma once

#include <atomic>
#include <cstdint>

namespace palomire {

// The master 8259 interrupt controller, as far as IRQ 0 needs it: an
// interrupt is delivered only while none is in service; one raised meanwhile
// is held (the request latch holds one) and delivered after the end of
// interrupt. All calls come from the thread that raises IRQ 0.
class Pic {
 public:
  static constexpr uint16_t kCommandPort = 0x20;
  static constexpr uint8_t kNonSpecificEoi = 0x20;

  // Returns true when the interrupt should be delivered now.
  bool Request();
  // After the handler returned: true when a held request must now be delivered.
  bool TakeHeld();
  void WriteCommand(uint8_t value);
  // The same command byte `count` times over.
  void WriteCommandTimes(uint8_t value, uint64_t count);

  uint64_t EoiCount() const { return eoi_count_.load(std::memory_order_relaxed); }
  bool InService() const { return in_service_; }

 private:
  bool in_service_ = false;
  bool held_ = false;
  std::atomic<uint64_t> eoi_count_{0};
};

}  // namespace palomire
