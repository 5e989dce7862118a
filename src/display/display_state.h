#pragma once

#include <array>
#include <cstdint>

#include "display/frame_buffers.h"

namespace palomire {

// The display's records: the frame buffers, the copy width, and the code
// bytes the 8086-family prefetch test overwrites (so only its first run can
// see the old ones).
struct DisplayState {
  FrameBuffers frames;
  bool Use32BitCopy = false;
  std::array<uint8_t, 7> PrefetchTestCode = {0xFC, 0x90, 0x90, 0x90, 0x49, 0x90, 0x90};
};

}  // namespace palomire
