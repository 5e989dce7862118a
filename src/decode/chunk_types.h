#pragma once

#include <cstdint>

namespace palomire {

// The FLIC chunk types the dispatch knows.
enum ChunkType : uint16_t {
  COLOR_256 = 4,
  DELTA_FLC = 7,
  COLOR_64 = 11,
  DELTA_FLI = 12,
  BLACK = 13,
  BYTE_RUN = 15,
  FLI_COPY = 16,
  PSTAMP = 18,
};

}  // namespace palomire
