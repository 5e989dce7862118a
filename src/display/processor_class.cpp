#include "display/processor_class.h"

#include "machine/cpu.h"

namespace palomire {

namespace {

constexpr uint8_t kNop = 0x90;
constexpr uint8_t kDecCx = 0x49;
constexpr uint32_t kAlignmentCheck = 1u << 18;

// Runs the seven code bytes after a string store that, with the direction
// flag set, writes three NOPs downward over bytes 7, 6 and 5 (the decrement
// among them). Bytes already in the prefetch queue run as they were fetched.
uint16_t PrefetchTest(const Cpu& cpu, DisplayState& display) {
  auto& code = display.PrefetchTestCode;
  const auto fetched = code;
  for (int i = 6; i >= 4; --i) code[size_t(i)] = kNop;
  uint16_t counter = 1;
  const int queued = cpu.PrefetchQueueBytes();
  for (size_t i = 0; i < code.size(); ++i) {
    const uint8_t byte = int(i) < queued ? fetched[i] : code[i];
    if (byte == kDecCx) --counter;
  }
  return counter;
}

}  // namespace

uint16_t ProcessorClass(Cpu& cpu, DisplayState& display) {
  // Bits 12-15 of FLAGS stick at 1 on the 8086 family.
  uint16_t saved = cpu.ReadFlags();
  cpu.LoadFlags(saved & 0x0FFF);
  uint16_t probe = cpu.ReadFlags();
  cpu.LoadFlags(saved);
  if ((probe & 0xF000) == 0xF000) return PrefetchTest(cpu, display);

  // A 286 in real mode cannot set bits 12-14.
  saved = cpu.ReadFlags();
  cpu.LoadFlags(0x7000);
  probe = cpu.ReadFlags();
  cpu.LoadFlags(saved);
  if ((probe & 0x7000) == 0) return 2;

  // Only a 486 or later keeps the alignment-check flag; the stack is aligned
  // first so setting it cannot fault.
  const uint16_t sp = cpu.StackPointer();
  cpu.SetStackPointer(uint16_t(sp & ~3u));
  const uint32_t saved_e = cpu.ReadEflags();
  cpu.LoadEflags(saved_e | kAlignmentCheck);
  const uint32_t probe_e = cpu.ReadEflags();
  cpu.LoadEflags(saved_e);
  cpu.SetStackPointer(sp);
  return (probe_e & kAlignmentCheck) ? 4 : 3;
}

}  // namespace palomire
