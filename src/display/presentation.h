#pragma once

#include <cstdint>

#include "display/display_state.h"

namespace palomire {

class Machine;

// FrameBuffer1 to video memory at A000:0000, 16000 moves of 32 bits.
void PresentLinear32(Machine& machine, const DisplayState& display);
// The same in 32000 moves of 16 bits, for processors before the 386.
void PresentLinear16(Machine& machine, const DisplayState& display);
// The form `Use32BitCopy` selects.
void PresentLinear(Machine& machine, const DisplayState& display);
// The picture of its own size in FrameBuffer1 to the card's linear frame
// buffer: width x height bytes in 32-bit moves (16-bit ones without
// Use32BitCopy), the bytes that make no whole move after them one by one.
void PresentOwnSize(Machine& machine, const DisplayState& display);
// Both frame buffers to the four planes of the unchained 320x400 mode.
void PresentPlanar(Machine& machine, const DisplayState& display);
// Spreads a 64000-byte buffer over the planes from plane offset `offset`:
// buffer byte k goes to plane k mod 4 at offset + k div 4.
void CopyPlanes(Machine& machine, const uint8_t* buffer, uint16_t offset);

}  // namespace palomire
