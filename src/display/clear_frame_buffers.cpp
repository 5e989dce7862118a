#include <cstring>

#include "display/frame_buffers.h"

namespace palomire {

void ClearFrameBuffers(FrameBuffers frames) {
  // memset compiles to the widest stores the host has; the bytes are what count.
  if (frames.FrameBuffer1 != nullptr) std::memset(frames.FrameBuffer1, 0, frames.bytes());
  if (frames.FrameBuffer2 != nullptr) std::memset(frames.FrameBuffer2, 0, frames.bytes());
}

}  // namespace palomire
