#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "flic/chunk_kinds.h"
#include "flic/flic_records.h"

// The FLIC container as the encoder writes it: the format's magics, records
// and chunk types (src/flic), by the names the encoder uses.
namespace palomire::flic {

using palomire::kFlcMagic;
using palomire::kFliMagic;
using palomire::kFrameTypeFrame;
using palomire::kFrameTypePrefix;

constexpr size_t kHeaderBytes = FLIHeadRecord::kBytes;
constexpr size_t kFrameHeaderBytes = FrameheadRecord::kBytes;
constexpr size_t kChunkHeaderBytes = ChunkHeadRecord::kBytes;

// Header field offsets.
using palomire::kHeaderDepth;
using palomire::kHeaderFileSize;
using palomire::kHeaderFirstFrame;
using palomire::kHeaderFlags;
using palomire::kHeaderFrameCount;
using palomire::kHeaderHeight;
using palomire::kHeaderMagic;
using palomire::kHeaderSecondFrame;
using palomire::kHeaderSpeed;
using palomire::kHeaderWidth;

// Header flags: ring frame written, header updated.
constexpr uint16_t kFlagsFinished = 3;

constexpr int kWidth = 320;

// The chunk types.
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
