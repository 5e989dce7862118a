#include "display/presentation.h"

#include "machine/machine.h"

namespace palomire {

namespace {

constexpr uint16_t kMapMaskPlane0 = 0x0102;  // Sequencer index 02h, mask 01h in the high byte
constexpr uint32_t kGroupSourceBytes = 800;  // two and a half rows
constexpr uint32_t kGroupPlaneBytes = kGroupSourceBytes / 4;
constexpr uint32_t kGroups = kFrameBufferBytes / kGroupSourceBytes;

}  // namespace

void PresentLinear32(Machine& machine, const DisplayState& display) {
  machine.CheckBreak();
  // Frame buffers come from the memory pool, aligned for 32-bit moves.
  static_assert(kFrameBufferBytes % 4 == 0);
  machine.vga.Write32(0, reinterpret_cast<const uint32_t*>(display.frames.FrameBuffer1),
                      kFrameBufferBytes / 4);
}

void PresentLinear16(Machine& machine, const DisplayState& display) {
  machine.CheckBreak();
  machine.vga.Write16(0, reinterpret_cast<const uint16_t*>(display.frames.FrameBuffer1),
                      kFrameBufferBytes / 2);
}

void PresentLinear(Machine& machine, const DisplayState& display) {
  if (display.Use32BitCopy) {
    PresentLinear32(machine, display);
  } else {
    PresentLinear16(machine, display);
  }
}

void CopyPlanes(Machine& machine, const uint8_t* buffer, uint16_t offset) {
  machine.Out16(Vga::kSequencerIndexPort, kMapMaskPlane0);
  for (uint32_t g = 0; g < kGroups; ++g) {
    const uint8_t* source = buffer + kGroupSourceBytes * g;
    const uint32_t destination = offset + kGroupPlaneBytes * g;
    for (uint16_t plane = 0; plane < 4; ++plane) {
      if (plane > 0) machine.Out16(Vga::kSequencerIndexPort, uint16_t(0x0002 | (0x100 << plane)));
      machine.vga.WriteStrided(destination, source + plane, 4, kGroupPlaneBytes);
    }
    machine.Out16(Vga::kSequencerIndexPort, kMapMaskPlane0);
  }
}

void PresentPlanar(Machine& machine, const DisplayState& display) {
  machine.CheckBreak();
  CopyPlanes(machine, display.frames.FrameBuffer1, 0);
  CopyPlanes(machine, display.frames.FrameBuffer2, 16000);
}

}  // namespace palomire
