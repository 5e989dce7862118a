#pragma once

#include <cstdint>
#include <string>

namespace palomire {

struct Program;

// Obtains `ChunkBuffer`, opens the file and reads and checks `FLIHead`.
// Returns only when the file was accepted.
void OpenFlic(Program& program, const std::string& name);
// Where the frames start: the header's first-frame position, or the byte
// after the header in FLI files that hold 0 there.
uint32_t FirstFramePosition(const Program& program);

}  // namespace palomire
