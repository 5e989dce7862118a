#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/frame_buffers.h"

namespace palomire {
namespace {

constexpr size_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0x5A;

// A frame buffer in the middle of a larger block, so a write past either end
// shows in the guard bytes around it.
struct GuardedBuffer {
  GuardedBuffer() : block(kGuard + kFrameBufferBytes + kGuard, kGuardByte) {}
  uint8_t* frame() { return block.data() + kGuard; }
  bool GuardsIntact() const {
    for (size_t i = 0; i < kGuard; ++i) {
      if (block[i] != kGuardByte || block[kGuard + kFrameBufferBytes + i] != kGuardByte) {
        return false;
      }
    }
    return true;
  }
  bool FrameIsZero() const {
    for (size_t i = kGuard; i < kGuard + kFrameBufferBytes; ++i) {
      if (block[i] != 0) return false;
    }
    return true;
  }
  std::vector<uint8_t> block;
};

TEST(ClearFrameBuffers, With200LinesWritesExactlyFrameBuffer1) {
  GuardedBuffer one;
  ClearFrameBuffers({one.frame(), nullptr});
  EXPECT_TRUE(one.FrameIsZero());
  EXPECT_TRUE(one.GuardsIntact());
}

TEST(ClearFrameBuffers, With400LinesWritesExactlyBothBuffers) {
  GuardedBuffer one, two;
  ClearFrameBuffers({one.frame(), two.frame()});
  EXPECT_TRUE(one.FrameIsZero());
  EXPECT_TRUE(two.FrameIsZero());
  EXPECT_TRUE(one.GuardsIntact());
  EXPECT_TRUE(two.GuardsIntact());
}

}  // namespace
}  // namespace palomire
