#pragma once

#include <cstddef>
#include <cstdint>

namespace palomire {

constexpr int kPictureWidth = 320;
constexpr int kRowsPerFrameBuffer = 200;
constexpr size_t kFrameBufferBytes = 64000;

// The picture in memory: rows 0-199 in `FrameBuffer1`, rows 200-399 in
// `FrameBuffer2`, which is null for 200-line animations. Each is 200 rows of
// 320 one-byte pixels.
struct FrameBuffers {
  uint8_t* FrameBuffer1 = nullptr;
  uint8_t* FrameBuffer2 = nullptr;
};

// Zeroes FrameBuffer1 and, where it exists, FrameBuffer2 (display's code).
void ClearFrameBuffers(FrameBuffers frames);

}  // namespace palomire
