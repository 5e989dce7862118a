#pragma once

#include <cstdint>

#include "display/display_state.h"

namespace palomire {

class Machine;

// BIOS mode 13h: 320x200, 256 colours, chained.
void SetMode13(Machine& machine);
// The unchained 320x400 mode through the graphics runtime and the TWK256
// driver, then both frame buffers. Returns the runtime's result code (0 on
// success).
int16_t SetupTweaked(Machine& machine, DisplayState& display);
// Detection function of the TWK256 user driver: registers the driver image
// with the runtime and answers mode 0. Its data is the Machine.
int16_t DetectTwk256(void* machine);

}  // namespace palomire
