#pragma once

#include <cstdint>

namespace palomire {

struct Program;

// Reads one chunk header, runs its handler, waits `Speed`, presents the
// picture and resets the tick count.
void DoChunk(Program& program);
// Reads `length` bytes into `ChunkBuffer` and nothing else: data to pass
// over. Longer than the buffer, in pieces; stops early at the end of the file.
void SkipChunk(Program& program, uint64_t length);
// Copies the picture to video memory in the form the height asks for.
void Present(Program& program);

}  // namespace palomire
