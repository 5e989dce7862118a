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
// The card's 256-colour mode of `width` x `height` with its linear frame
// buffer, through the BIOS's video extension, then a frame buffer of the
// picture's size from extended memory. Returns the extension's status
// (Bios::kExtensionOk on success).
uint16_t SetupOwnSize(Machine& machine, DisplayState& display, int width, int height);
// Detection function of the TWK256 user driver: registers the driver image
// with the runtime and answers mode 0. Its data is the Machine.
int16_t DetectTwk256(void* machine);

}  // namespace palomire
