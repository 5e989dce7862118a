#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The FLIC container as the encoder writes it. Kept apart from the player's
// records so that the encoder builds without the player.
namespace palomire::flic {

constexpr uint16_t kFliMagic = 0xAF11;
constexpr uint16_t kFlcMagic = 0xAF12;
constexpr uint16_t kFrameTypeFrame = 0xF1FA;
constexpr uint16_t kFrameTypePrefix = 0x00A1;

constexpr size_t kHeaderBytes = 128;
constexpr size_t kFrameHeaderBytes = 16;
constexpr size_t kChunkHeaderBytes = 6;

// Header field offsets.
constexpr size_t kHeaderFileSize = 0;
constexpr size_t kHeaderMagic = 4;
constexpr size_t kHeaderFrameCount = 6;
constexpr size_t kHeaderWidth = 8;
constexpr size_t kHeaderHeight = 10;
constexpr size_t kHeaderDepth = 12;
constexpr size_t kHeaderFlags = 14;
constexpr size_t kHeaderSpeed = 16;
constexpr size_t kHeaderFirstFrame = 80;
constexpr size_t kHeaderSecondFrame = 84;

// Header flags: ring frame written, header updated.
constexpr uint16_t kFlagsFinished = 3;

constexpr int kWidth = 320;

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

inline void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  PutU16(out, uint16_t(value));
  PutU16(out, uint16_t(value >> 16));
}

inline void StoreU16(uint8_t* at, uint16_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

inline void StoreU32(uint8_t* at, uint32_t value) {
  StoreU16(at, uint16_t(value));
  StoreU16(at + 2, uint16_t(value >> 16));
}

}  // namespace palomire::flic
