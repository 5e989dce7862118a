#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/vga.h"

namespace palomire::testing {

// One screen the player showed, from `tick` on.
struct Shown {
  uint64_t tick;
  ScanoutImage screen;
  std::vector<uint32_t> rgb;  // at the size asked for
};

// One period of the player's own loop, from the first presentation that draws
// in pass 2 to the first that draws in pass 3: each presentation that changed
// what the screen shows, and the tick where the period ends.
struct Period {
  std::vector<Shown> changes;
  uint64_t end = 0;
};

// The period of `file` played with `extra` arguments, its screens scaled to
// width x height by nearest neighbour.
Period SteadyPeriod(const std::string& file, const std::vector<std::string>& extra, int width,
                    int height);

// Whether a chunk of `type` draws pixels.
bool Draws(uint16_t type);

}  // namespace palomire::testing
