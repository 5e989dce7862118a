#pragma once

#include <cstdint>
#include <string>

namespace palomire {

struct Program;

// Obtains `ChunkBuffer`, opens the file and reads and checks `FLIHead`.
// Returns only when the file was accepted.
void OpenFlic(Program& program, const std::string& name);

}  // namespace palomire
