#pragma once

namespace palomire {

struct Program;

// One pass over the frames from the current file position; returns after the
// last frame, or right after a frame when a key is waiting.
void PlayFrames(Program& program);

}  // namespace palomire
