#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/flic_records.h"

// The FLIC container as the encoder writes it. Magics and chunk types are the
// player's own (header-only, so the encoder still links without the player).
namespace palomire::flic {

using palomire::kFliMagic;
using palomire::kFlcMagic;
using palomire::kFrameTypeFrame;
using palomire::kFrameTypePrefix;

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

// The chunk types, as the player knows them.
using enum palomire::ChunkType;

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
