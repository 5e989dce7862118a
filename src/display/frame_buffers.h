#pragma once

#include <cstddef>
#include <cstdint>

namespace palomire {

constexpr int kPictureWidth = 320;
constexpr int kRowsPerFrameBuffer = 200;
constexpr size_t kFrameBufferBytes = 64000;

// The picture in memory. For the DOS program's sizes: rows 0-199 in
// `FrameBuffer1`, rows 200-399 in `FrameBuffer2`, which is null for 200-line
// animations; each is 200 rows of 320 one-byte pixels. For a picture of its
// own size (a linear mode): all `rows` rows of `width` pixels in
// `FrameBuffer1`, and `own_size` set.
struct FrameBuffers {
  uint8_t* FrameBuffer1 = nullptr;
  uint8_t* FrameBuffer2 = nullptr;
  int width = kPictureWidth;       // pixels per row
  int rows = kRowsPerFrameBuffer;  // rows per frame buffer
  // A picture of its own size: each row is held on its own, so packets that
  // reach past its last pixel are dropped there (in the DOS sizes they run on
  // into the next row), and BYTE_RUN lines end where the row is full.
  bool own_size = false;

  size_t bytes() const { return size_t(width) * size_t(rows); }  // of each frame buffer
};

// The frame buffers of a picture of its own size, `width` x `height` in `buffer`.
inline FrameBuffers OwnSizeFrames(uint8_t* buffer, int width, int height) {
  return FrameBuffers{buffer, nullptr, width, height, true};
}

// Zeroes FrameBuffer1 and, where it exists, FrameBuffer2 (display's code).
void ClearFrameBuffers(FrameBuffers frames);

}  // namespace palomire
