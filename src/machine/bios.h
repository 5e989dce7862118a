#pragma once

#include <atomic>
#include <cstdint>

namespace palomire {

class Machine;

// The BIOS services the program calls (INT 10h video, INT 16h keyboard) and
// the BIOS's own timer interrupt handler.
class Bios {
 public:
  static constexpr uint8_t kMode13 = 0x13;
  static constexpr uint8_t kTextMode3 = 0x03;
  // The video extension's mode numbers, as VESA BIOS extensions number
  // theirs: the card's 256-colour mode of the caller's size, and the bit that
  // asks for its linear frame buffer. VideoMode() then holds both.
  static constexpr uint16_t kOwnSizeMode = 0x01FF;
  static constexpr uint16_t kLinearFrameBuffer = 0x4000;
  // The extension's status in AX: the call is supported (AL=4Fh) and
  // succeeded (AH=00h), or failed (AH=01h).
  static constexpr uint16_t kExtensionOk = 0x004F;
  static constexpr uint16_t kExtensionFailed = 0x014F;

  explicit Bios(Machine& machine) : machine_(machine) {}

  // INT 10h AH=00h. Mode 13h: its registers, the default palette, cleared
  // memory. Mode 3: 80x25 text, the text screen cleared and the cursor homed.
  void SetVideoMode(uint8_t mode);
  // INT 10h AX=4F02h, the video extension: BX = kOwnSizeMode |
  // kLinearFrameBuffer, with the picture's size, sets the card's 256-colour
  // mode of `width` x `height` with its linear frame buffer: the mode 13h
  // registers beneath it, the default palette, the frame buffer cleared.
  // kExtensionFailed, and nothing changes, for a size the card has no mode
  // of (Vga::OffersLinearMode).
  uint16_t SetLinearMode(uint16_t width, uint16_t height);
  uint16_t VideoMode() const { return mode_.load(std::memory_order_acquire); }
  // Clears the text screen and homes the cursor.
  void ClearTextScreen();
  // INT 10h AX=1012h: load `count` DAC registers from `first`.
  void LoadDacBlock(int first, int count, const uint8_t* rgb);
  // INT 16h AH=01h: is a keystroke waiting? It stays in the buffer.
  bool KeyWaiting();

  // The handler that vector 08h holds at power-on: counts the time of day and
  // acknowledges the interrupt.
  static void TimerInterrupt(void* machine);
  // Its batch form: `count` interrupts at once.
  static void TimerInterruptTimes(void* machine, uint64_t count);
  uint32_t TimeOfDayTicks() const { return ticks_.load(std::memory_order_relaxed); }
  uint32_t TextScreenClears() const { return clears_; }

 private:
  Machine& machine_;
  std::atomic<uint16_t> mode_{kTextMode3};
  std::atomic<uint32_t> ticks_{0};
  uint32_t clears_ = 0;
};

}  // namespace palomire
