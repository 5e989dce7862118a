#include "machine/bios.h"

#include "machine/machine.h"

namespace palomire {

void Bios::SetVideoMode(uint8_t mode) {
  if (mode == kMode13) {
    machine_.vga.ResetToMode13();
  } else {
    machine_.vga.ResetToText();
    ClearTextScreen();
  }
  mode_.store(mode, std::memory_order_release);
  machine_.Observer().VideoModeSet(mode);
}

uint16_t Bios::SetLinearMode(uint16_t width, uint16_t height) {
  if (!Vga::OffersLinearMode(width, height)) return kExtensionFailed;
  machine_.vga.ResetToLinear(LinearMode{width, height});
  const uint16_t mode = kOwnSizeMode | kLinearFrameBuffer;
  mode_.store(mode, std::memory_order_release);
  machine_.Observer().VideoModeSet(mode);
  return kExtensionOk;
}

void Bios::ClearTextScreen() {
  machine_.dos.ClearProgramLines();
  ++clears_;
}

void Bios::LoadDacBlock(int first, int count, const uint8_t* rgb) {
  machine_.vga.LoadDac(first, count, rgb);
  machine_.Observer().DacLoaded();
}

bool Bios::KeyWaiting() {
  machine_.CheckBreak();
  // Interrupts are enabled here: ticks that came due meanwhile are taken,
  // so the clock counts on at speed 0 too, where the program never halts.
  machine_.TakePendingInterrupts();
  machine_.Observer().KeyboardPolled();
  machine_.CheckBreak();
  return machine_.keyboard.KeyWaiting();
}

void Bios::TimerInterrupt(void* data) {
  auto& machine = *static_cast<Machine*>(data);
  machine.bios.ticks_.fetch_add(1, std::memory_order_relaxed);
  machine.Out8(Pic::kCommandPort, Pic::kNonSpecificEoi);
}

void Bios::TimerInterruptTimes(void* data, uint64_t count) {
  auto& machine = *static_cast<Machine*>(data);
  machine.bios.ticks_.fetch_add(uint32_t(count), std::memory_order_relaxed);
  machine.Out8Times(Pic::kCommandPort, Pic::kNonSpecificEoi, count);
}

}  // namespace palomire
