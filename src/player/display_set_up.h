#pragma once

namespace palomire {

struct Program;

// The video mode and frame buffers for the height in `FLIHead`, cleared and
// shown once, so the screen starts black. A size the player cannot show ends
// the program with "Unsupported resolution" before any mode is set; a 320x400
// mode the graphics runtime could not set, with its result code.
void SetUpDisplay(Program& program);

}  // namespace palomire
