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

void PresentOwnSize(Machine& machine, const DisplayState& display) {
  machine.CheckBreak();
  const uint8_t* const buffer = display.frames.FrameBuffer1;
  const size_t bytes = display.frames.bytes();
  const size_t unit = display.Use32BitCopy ? 4 : 2;
  const size_t moves = bytes / unit;
  // Frame buffers come from the memory pool, aligned for 32-bit moves.
  if (unit == 4) {
    machine.vga.WriteLinear32(0, reinterpret_cast<const uint32_t*>(buffer), moves);
  } else {
    machine.vga.WriteLinear16(0, reinterpret_cast<const uint16_t*>(buffer), moves);
  }
  const size_t done = moves * unit;
  if (done < bytes) machine.vga.WriteLinear8(uint32_t(done), buffer + done, bytes - done);
}

// Per group: plane 0 through the Map Mask already set, then planes 1, 2 and 3
// each after its Map Mask write, then plane 0 selected again for the next
// group. The machine runs the groups' plane loops as one service.
void CopyPlanes(Machine& machine, const uint8_t* buffer, uint16_t offset) {
  machine.Out16(Vga::kSequencerIndexPort, kMapMaskPlane0);
  machine.WritePlaneGroups(offset, buffer, kGroups, kGroupPlaneBytes);
}

void PresentPlanar(Machine& machine, const DisplayState& display) {
  machine.CheckBreak();
  CopyPlanes(machine, display.frames.FrameBuffer1, 0);
  CopyPlanes(machine, display.frames.FrameBuffer2, 16000);
}

}  // namespace palomire
