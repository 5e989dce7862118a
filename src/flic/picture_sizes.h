#pragma once

#include <cstddef>
#include <cstdint>

// The picture sizes the player shows: 320x200 and 320x400 as the DOS program
// does, and with --any-size every size up to the largest picture of its own
// size, which the modelled card's linear modes set (4096 pixels each way,
// 4 MiB of pixels: machine/vga.h holds the card's, player/flic_rules.cpp checks
// that the two agree). The player, palomire-info and the encoder read them.
namespace palomire {

// The picture's width as played: the header's width 0 is taken as 320.
constexpr int PictureWidth(uint16_t width) {
  return width == 0 ? 320 : width;
}

constexpr int kLargestOwnSide = 4096;
constexpr size_t kLargestOwnPicture = size_t{4} << 20;
// That bound in words, for the messages that name it.
inline constexpr const char* kOwnSizeBoundText = "4096 pixels each way, 4194304 in all";

// Whether --any-size plays a picture of the header's `width` x `height`.
constexpr bool FitsOwnSize(uint16_t width, uint16_t height) {
  const int w = PictureWidth(width);
  return height >= 1 && w <= kLargestOwnSide && height <= kLargestOwnSide &&
         size_t(w) * height <= kLargestOwnPicture;
}

// The bytes of a whole picture, which FLI_COPY reads whatever its size says:
// 64000 a frame buffer for the DOS sizes.
constexpr uint64_t RawFrameBytes(uint16_t width, uint16_t height) {
  return uint64_t(PictureWidth(width)) * height;
}

// The chunk data the player holds for a picture of its own size: twice the
// picture's pixels, and never less than the 256 KiB it holds for the DOS sizes
// (player/chunk_buffer.h, which checks it).
constexpr uint32_t kOwnSizeLeastChunkBuffer = 256 * 1024;
constexpr uint32_t OwnSizeChunkBufferBytes(uint16_t width, uint16_t height) {
  const uint64_t twice = 2 * RawFrameBytes(width, height);
  return uint32_t(twice > kOwnSizeLeastChunkBuffer ? twice : kOwnSizeLeastChunkBuffer);
}

}  // namespace palomire
