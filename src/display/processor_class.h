#pragma once

#include <cstdint>

#include "display/display_state.h"

namespace palomire {

class Cpu;

// 0/1: 8086 family (prefetch queue held / did not hold the patched byte),
// 2: 80286, 3: 80386, 4: 80486 or later.
uint16_t ProcessorClass(Cpu& cpu, DisplayState& display);

}  // namespace palomire
